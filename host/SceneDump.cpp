// SceneDump — JSON of the node tree and the stored settings (RapidJSON).
#include "host/SceneDump.h"

#include <cxxabi.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

namespace host {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// JSON has no infinity or NaN; such a value (a stored float out of range) is written as null.
void writeNumber(Writer& w, double v) {
    if (std::isfinite(v))
        w.Double(v);
    else
        w.Null();
}

// Both components go through writeNumber, so a non-finite coordinate becomes null and the object
// still has its x and y keys.
void writeVec(Writer& w, const char* key, zen::Vec2 v) {
    w.Key(key);
    w.StartObject();
    w.Key("x");
    writeNumber(w, v.x);
    w.Key("y");
    writeNumber(w, v.y);
    w.EndObject();
}

// Emits one complete object, then recurses into the children in getChildren() order, so the JSON
// nests the way the tree does. The writer must be at a point where a value is expected: after a
// key, or inside an array as in the recursive call.
void writeNode(Writer& w, const zen::Node& node) {
    w.StartObject();
    w.Key("type");
    w.String(nodeTypeName(node).c_str());
    w.Key("name");
    w.String(node.getName().c_str());
    w.Key("tag");
    w.Int(node.getTag());
    w.Key("visible");
    w.Bool(node.isVisible());
    w.Key("zOrder");
    w.Int(node.getLocalZOrder());
    writeVec(w, "position", node.getPosition());
    const zen::Node* parent = node.getParent();
    // A node's position is given in its parent's space, so the parent does the conversion, not the
    // node itself. A root has no parent, and its own position is written twice.
    writeVec(w, "worldPosition", parent ? parent->convertToWorldSpace(node.getPosition()) : node.getPosition());
    w.Key("rotation");
    writeNumber(w, node.getRotation());
    w.Key("scaleX");
    writeNumber(w, node.getScaleX());
    w.Key("scaleY");
    writeNumber(w, node.getScaleY());
    w.Key("opacity");
    w.Int(node.getOpacity());
    // The casts also match subclasses, so a class derived from Label still gets its text. Nodes of
    // other kinds lack the "text" and "frame" keys altogether, rather than holding empty ones.
    if (const auto* label = dynamic_cast<const zen::Label*>(&node)) {
        w.Key("text");
        w.String(label->getString().c_str());
    }
    if (const auto* sprite = dynamic_cast<const zen::Sprite*>(&node)) {
        w.Key("frame");
        w.String(sprite->getFrameName().c_str());
    }
    w.Key("children");
    w.StartArray();
    for (const zen::Node* child : node.getChildren()) writeNode(w, *child);
    w.EndArray();
    w.EndObject();
}

}  // namespace

std::string nodeTypeName(const zen::Node& node) {
    // typeid on a reference to a polymorphic object gives the most derived class, so a game layer
    // is reported by its own name and not as Node.
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, which is why the deleter is std::free. If
    // demangling fails, the mangled name is used below.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts at the last "::": "zen::Sprite" has it at index 3, so substr(5) leaves "Sprite". A name
    // without a namespace is returned whole.
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string dumpJson(long frame) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("frame");
    w.Int64(frame);
    w.Key("scene");
    if (const zen::Scene* scene = zen::Director::getInstance()->getRunningScene())
        writeNode(w, *scene);
    else
        w.Null();
    w.Key("settings");
    w.StartObject();
    for (const zen::SettingsStore::Entry& e : zen::SettingsStore::instance().allEntries()) {
        w.Key(e.key.c_str());
        // The entry's type says which of its value fields to read; a key set as an integer is
        // taken from e.integer.
        switch (e.type) {
            case zen::SettingsStore::Entry::Type::Integer:
                w.Int64(e.integer);
                break;
            case zen::SettingsStore::Entry::Type::Float:
                writeNumber(w, e.real);
                break;
            case zen::SettingsStore::Entry::Type::String:
                w.String(e.text.c_str());
                break;
        }
    }
    w.EndObject();
    w.EndObject();
    return buffer.GetString();
}

bool writeDump(const std::string& path, long frame) {
    std::ofstream out(path, std::ios::trunc);
    // A stream that failed to open skips building the JSON, and then lands in the same error
    // branch as a failed write.
    if (out) out << dumpJson(frame) << "\n";
    if (!out) {
        ZLOG_ERROR("host", "cannot write the dump %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace host
