// PropertyList — XML property lists (pugixml) read into PlistValue trees.
//
// Scalars keep the text they were written with; numeric and boolean readings go through it, so a
// caller may read "<string>1.5</string>" as a float. <date> and <data> are kept as strings.
#include "engine/storage/PropertyList.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {

// One shared null that is never freed. The index operators return it by reference, so a chain such
// as v["a"]["b"][0] stays valid when an early step is absent.
const PlistValue& nullValue() {
    static const PlistValue* v = new PlistValue();
    return *v;
}

const PlistValue::Dict& emptyDict() {
    static const PlistValue::Dict* d = new PlistValue::Dict();
    return *d;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Whole trimmed text as a number; false when it is not one.
bool parseNumber(const std::string& text, double& out) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole text must be consumed, so "12px" stops at "p" and is refused. The finite check
    // turns away "inf", "nan" and overflow such as "1e999". On failure out keeps its former value.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Parse failure carrying the first problem found.
struct ParseError {
    std::string what;
};

// Deeper nesting than any real file has: refused before the recursion below can exhaust the stack.
constexpr int kMaxDepth = 200;

// Declared ahead because parseDict and parseElement call each other.
PlistValue parseElement(const pugi::xml_node& node, int depth);

// Consumes the children as key and value pairs. Comments and other non-element nodes may stand
// between them, but a value without a key, or a key without a value, throws and abandons the whole
// document.
PlistValue parseDict(const pugi::xml_node& node, int depth) {
    PlistValue::Dict dict;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") != 0)
            throw ParseError{std::string("<") + child.name() + "> where a <key> was expected in a <dict>"};
        std::string key = child.text().get();
        pugi::xml_node value = child.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) throw ParseError{"key \"" + key + "\" has no value"};
        // Two keys in a row mean the first lacks a value; without this check the second key would
        // be reported as an unknown element instead.
        if (std::strcmp(value.name(), "key") == 0) throw ParseError{"key \"" + key + "\" has no value"};
        // A repeated key replaces the earlier value, so the last one in the document wins.
        dict[key] = parseElement(value, depth + 1);
        // Moves the cursor onto the value, so the loop's next_sibling goes on to the following
        // key.
        child = value;
    }
    return PlistValue::makeDict(std::move(dict));
}

PlistValue parseElement(const pugi::xml_node& node, int depth) {
    // The root has depth 0 and each dict or array adds one, so a value at depth 200 is accepted
    // and one at 201 throws.
    if (depth > kMaxDepth) throw ParseError{"values nested more than " + std::to_string(kMaxDepth) + " deep"};
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) return parseDict(node, depth);
    if (std::strcmp(name, "array") == 0) {
        PlistValue::Array array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) array.push_back(parseElement(child, depth + 1));
        return PlistValue::makeArray(std::move(array));
    }
    if (std::strcmp(name, "true") == 0) return PlistValue::makeScalar(PlistValue::Type::Bool, "true");
    if (std::strcmp(name, "false") == 0) return PlistValue::makeScalar(PlistValue::Type::Bool, "false");
    const std::string text = node.text().get();
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0)
        return PlistValue::makeScalar(PlistValue::Type::String, text);
    double number = 0;
    if (std::strcmp(name, "integer") == 0) {
        // The parsed number only validates the text; what is stored is the trimmed text, so "007"
        // stays "007" for asString and reads as 7 through asInt.
        if (!parseNumber(text, number)) throw ParseError{"<integer> holds \"" + text + "\""};
        return PlistValue::makeScalar(PlistValue::Type::Integer, trimmed(text));
    }
    if (std::strcmp(name, "real") == 0) {
        if (!parseNumber(text, number)) throw ParseError{"<real> holds \"" + text + "\""};
        return PlistValue::makeScalar(PlistValue::Type::Real, trimmed(text));
    }
    throw ParseError{std::string("unknown element <") + name + ">"};
}

}  // namespace

PlistValue PlistValue::makeScalar(Type type, std::string text) {
    PlistValue v;
    v.type_ = type;
    v.text_ = std::move(text);
    return v;
}

// The dict sits behind a shared_ptr, so copies of a value share one tree instead of duplicating
// it. Code that changed it in place would change every copy.
PlistValue PlistValue::makeDict(Dict d) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::make_shared<Dict>(std::move(d));
    return v;
}

PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::make_shared<Array>(std::move(a));
    return v;
}

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::String:
        case Type::Integer:
        case Type::Real:
        case Type::Bool:
            return text_;
        default:
            return "";
    }
}

// The other numeric and boolean readings all go through here. Containers, null and text that is
// neither a number nor a yes word give 0.
double PlistValue::asDouble() const {
    if (type_ == Type::Bool) return text_ == "true" ? 1.0 : 0.0;
    if (type_ != Type::String && type_ != Type::Integer && type_ != Type::Real) return 0.0;
    double v = 0;
    if (parseNumber(text_, v)) return v;
    // A string "true"/"YES" reads as 1, like a <true/>.
    const std::string t = trimmed(text_);
    if (equalsIgnoreCase(t, "true") || equalsIgnoreCase(t, "yes")) return 1.0;
    return 0.0;
}

int PlistValue::asInt() const {
    const double v = asDouble();
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined: "3000000000" gives INT_MAX. Within range the fraction is dropped, so "-1.7" gives
    // -1.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

float PlistValue::asFloat() const {
    return static_cast<float>(asDouble());
}

bool PlistValue::asBool() const {
    return asDouble() != 0.0;
}

const PlistValue::Dict& PlistValue::asDict() const {
    return dict_ ? *dict_ : emptyDict();
}

// Uses find on purpose: a lookup never inserts the missing key. The returned reference lives only
// as long as the tree that holds it.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (!dict_) return nullValue();
    auto it = dict_->find(key);
    return it == dict_->end() ? nullValue() : it->second;
}

const PlistValue& PlistValue::operator[](size_t index) const {
    if (!array_ || index >= array_->size()) return nullValue();
    return (*array_)[index];
}

bool PlistValue::has(const std::string& key) const {
    return dict_ && dict_->count(key) != 0;
}

size_t PlistValue::size() const {
    if (dict_) return dict_->size();
    if (array_) return array_->size();
    return 0;
}

PlistValue parsePropertyList(const std::string& xml, const std::string& sourceName) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        ZLOG_ERROR("PropertyList", "%s is not well-formed XML (%s at byte %lld)", sourceName.c_str(),
                   result.description(), static_cast<long long>(result.offset));
        return PlistValue();
    }
    // document_element skips the XML declaration and doctype. The plist wrapper is optional: a
    // bare <dict> root is read directly, and inside a wrapper only the first element is used.
    pugi::xml_node root = doc.document_element();
    if (root && std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node inner = root.first_child();
        while (inner && inner.type() != pugi::node_element) inner = inner.next_sibling();
        root = inner;
    }
    if (!root) {
        ZLOG_ERROR("PropertyList", "%s holds no value", sourceName.c_str());
        return PlistValue();
    }
    // ParseError is caught here, so a problem at any depth yields a null value for the whole
    // document and no partial tree reaches the caller.
    try {
        return parseElement(root, 0);
    } catch (const ParseError& e) {
        ZLOG_ERROR("PropertyList", "%s is malformed: %s", sourceName.c_str(), e.what.c_str());
        return PlistValue();
    }
}

PlistValue readPropertyListFile(const std::string& name) {
    FileUtils& files = FileUtils::instance();
    // Checked first so that a missing file is logged once; otherwise its empty text would go on to
    // the parser and be reported again as bad XML.
    if (!files.isFileExist(name)) {
        ZLOG_ERROR("PropertyList", "%s not found on the search path", name.c_str());
        return PlistValue();
    }
    return parsePropertyList(files.getStringFromFile(name), name);
}

}  // namespace zen
