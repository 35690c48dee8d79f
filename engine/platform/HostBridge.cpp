// HostBridge — registered stand-ins for the host application's static methods, and a record of
// every call made through it.
#include "engine/platform/HostBridge.h"

#include "engine/base/History.h"
#include "engine/base/Log.h"

namespace zen {

namespace {
const char* kTag = "HostBridge";
}

HostBridge& HostBridge::instance() {
    static HostBridge* bridge = new HostBridge();
    return *bridge;
}

void HostBridge::registerMethod(const std::string& cls, const std::string& method, const std::string& signature,
                                Method fn) {
    methods_[{cls, method, signature}] = std::move(fn);
}

void HostBridge::unregisterAll() {
    methods_.clear();
}

bool HostBridge::hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const {
    return methods_.count({cls, method, signature}) != 0;
}

HostValue HostBridge::call(const std::string& cls, const std::string& method, const std::string& signature,
                           const std::vector<HostValue>& args) {
    Call record{cls, method, signature, args, false};
    auto it = methods_.find({cls, method, signature});
    record.handled = it != methods_.end();
    // Recorded before the method runs, so calls it makes in turn come after it.
    appendToHistory(calls_, record);
    if (observer_) observer_(record);
    if (!record.handled) {
        ZLOG_INFO(kTag, "%s.%s%s is not registered", cls.c_str(), method.c_str(), signature.c_str());
        return {};
    }
    Method fn = it->second;  // a copy: the method may re-register itself while it runs
    return fn ? fn(args) : HostValue{};
}

namespace {
// The asked type from a result, or its zero when the method answered something else.
template <class T>
T resultAs(const HostValue& v, const std::string& cls, const std::string& method, const std::string& signature) {
    if (const T* value = std::get_if<T>(&v)) return *value;
    if (!std::holds_alternative<std::monostate>(v))
        ZLOG_ERROR(kTag, "%s.%s%s answered a value of another type", cls.c_str(), method.c_str(), signature.c_str());
    return T{};
}
}  // namespace

void HostBridge::callVoid(const std::string& cls, const std::string& method, const std::string& signature,
                          const std::vector<HostValue>& args) {
    call(cls, method, signature, args);
}

bool HostBridge::callBool(const std::string& cls, const std::string& method, const std::string& signature,
                          const std::vector<HostValue>& args) {
    return resultAs<bool>(call(cls, method, signature, args), cls, method, signature);
}

int HostBridge::callInt(const std::string& cls, const std::string& method, const std::string& signature,
                        const std::vector<HostValue>& args) {
    return resultAs<int>(call(cls, method, signature, args), cls, method, signature);
}

std::string HostBridge::callString(const std::string& cls, const std::string& method, const std::string& signature,
                                   const std::vector<HostValue>& args) {
    return resultAs<std::string>(call(cls, method, signature, args), cls, method, signature);
}

}  // namespace zen
