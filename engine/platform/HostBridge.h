// HostBridge — the stand-in for calling static methods of the host application's classes.
// A method is registered under (class, method, JNI-style signature) and called with a list of
// arguments; calling one that is not registered is skipped with one log line and returns the zero of
// the asked type.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace zen {

/// An argument or result: nothing, bool, int, float or string.
using HostValue = std::variant<std::monostate, bool, int, float, std::string>;

class HostBridge {
public:
    static HostBridge& instance();
    using Method = std::function<HostValue(const std::vector<HostValue>& args)>;

    /// Registers (or replaces) a method, e.g. ("org/example/AppActivity", "exitGame", "()V").
    void registerMethod(const std::string& cls, const std::string& method, const std::string& signature, Method fn);
    void unregisterAll();
    bool hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const;

    void callVoid(const std::string& cls, const std::string& method, const std::string& signature,
                  const std::vector<HostValue>& args = {});
    bool callBool(const std::string& cls, const std::string& method, const std::string& signature,
                  const std::vector<HostValue>& args = {});
    int callInt(const std::string& cls, const std::string& method, const std::string& signature,
                const std::vector<HostValue>& args = {});
    std::string callString(const std::string& cls, const std::string& method, const std::string& signature,
                           const std::vector<HostValue>& args = {});

    /// One call as made (registered or not), for traces and tests; the newest few thousand are kept.
    struct Call {
        std::string cls, method, signature;
        std::vector<HostValue> args;
        bool handled = false;
    };
    const std::vector<Call>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    void setCallObserver(std::function<void(const Call&)> observer) { observer_ = std::move(observer); }

private:
    HostValue call(const std::string& cls, const std::string& method, const std::string& signature,
                   const std::vector<HostValue>& args);
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
    std::vector<Call> calls_;
    std::function<void(const Call&)> observer_;
};

}  // namespace zen
