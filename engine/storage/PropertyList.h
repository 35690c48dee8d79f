// PropertyList — reads XML property lists (pugixml) into a value tree.
//
// Every scalar keeps its text form, so a reader may take any value as a string, an int, a float or a
// bool whatever its element type ("<string>1.5</string>" reads as 1.5; "<real>2</real>" as "2").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zen {

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeDict(Dict d);
    static PlistValue makeArray(Array a);
    /// A scalar of the given type that keeps `text` as its text form (what the reader builds).
    static PlistValue makeScalar(Type type, std::string text);

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    /// Text form of a scalar ("" for containers and null).
    std::string asString() const;
    /// Numeric reading through the text form (0 when it is not a number); bools read 1 / 0.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    /// true, "true", "YES", or a non-zero number.
    bool asBool() const;
    const Dict& asDict() const;
    /// Member of a dict, or a null value when absent (or not a dict).
    const PlistValue& operator[](const std::string& key) const;
    /// Element of an array, or a null value when out of range.
    const PlistValue& operator[](size_t index) const;
    bool has(const std::string& key) const;
    size_t size() const;

private:
    Type type_ = Type::Null;
    std::string text_;
    std::shared_ptr<Dict> dict_;
    std::shared_ptr<Array> array_;
};

/// Parses plist XML text; a null value (and one log line naming `sourceName`) when malformed.
PlistValue parsePropertyList(const std::string& xml, const std::string& sourceName);
/// Reads a file through FileUtils and parses it; null value when missing or malformed (logged).
PlistValue readPropertyListFile(const std::string& name);

}  // namespace zen
