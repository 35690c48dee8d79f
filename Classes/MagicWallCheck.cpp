// MagicWallCheck — each member name with its numbers taken out names a family with one type.
#include "MagicWallCheck.h"

#include <cctype>
#include <set>
#include <vector>

#include "engine/base/Log.h"

namespace MagicWallCheck {

namespace {
// Checks a parsed JSON document against a table of member-name patterns, each tied to one value
// type. faults() walks the document's members, reduces each name to a pattern, looks it up in the
// table and gathers the mismatches into one line. check() turns that line into a yes or no and
// logs it, keeping a set of what was already logged for the life of the process.
enum class Kind { Integer, Number, String };

struct Family {
    const char* pattern;  // the member name with every run of digits as "#"
    Kind kind;
};

const Family kFamilies[] = {
    {"Wall#_Count", Kind::Integer},
    {"Wall#_#_X", Kind::Integer},
    {"Wall#_#_Y", Kind::Integer},
    {"Wall#_#_Angle", Kind::Number},
    {"Ring#_X", Kind::Integer},
    {"Ring#_Y", Kind::Integer},
    {"Ring#_Angle", Kind::Number},
    {"Tezz#_Count", Kind::Integer},
    {"Tezz#_#_Type", Kind::String},
    {"Tezz#_#_X", Kind::Integer},
    {"Tezz#_#_Y", Kind::Integer},
    {"HitCondition#_Count", Kind::Integer},
    {"HitCondition#_#_Count", Kind::Integer},
    {"HitCondition#_#_#_Type", Kind::String},
    {"HitCondition#_#_#_Value", Kind::Integer},
};

std::string patternOf(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Only the first digit of a run writes "#", so "Wall12_3_X" becomes "Wall#_#_X". The cast
        // is needed because isdigit is undefined for negative char values.
        if (std::isdigit(static_cast<unsigned char>(name[i]))) {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += name[i];
        }
    }
    return out;
}

bool hasKind(const rapidjson::Value& v, Kind kind) {
    switch (kind) {
        case Kind::Integer:
            // IsInt refuses 3.0 and values outside the signed 32-bit range, while IsNumber takes
            // both 45 and 45.5.
            return v.IsInt();
        case Kind::Number:
            return v.IsNumber();
        case Kind::String:
            return v.IsString();
    }
    return false;
}

const char* kindName(Kind kind) {
    return kind == Kind::Integer ? "a 32-bit integer" : kind == Kind::Number ? "a number" : "a string";
}
}  // namespace

std::string faults(const rapidjson::Value& doc) {
    // Must come first, since RapidJSON's member iteration requires an object.
    if (!doc.IsObject()) return "the top level is not an object; no walls, rings, pickups or rewards";
    size_t known = 0;
    std::vector<std::string> wrong;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const std::string pattern = patternOf(name);
        for (const Family& f : kFamilies) {
            if (pattern != f.pattern) continue;
            // Counts matches of right and wrong type alike; names outside the table are ignored.
            ++known;
            if (!hasKind(it->value, f.kind)) wrong.push_back("\"" + name + "\" is not " + kindName(f.kind));
            break;
        }
    }
    if (known == 0) return "none of the layout or reward members; no walls, rings, pickups or rewards";
    if (wrong.empty()) return "";
    constexpr size_t kShown = 3;
    std::string line = std::to_string(wrong.size()) + " of " + std::to_string(known) + " members of the wrong type (";
    // With 5 wrong members, three are named in document order and the tail reads "; and 2 more".
    for (size_t i = 0; i < wrong.size() && i < kShown; ++i) line += (i ? "; " : "") + wrong[i];
    if (wrong.size() > kShown) line += "; and " + std::to_string(wrong.size() - kShown) + " more";
    return line + "); each is read as absent";
}

bool check(const rapidjson::Value& doc, const std::string& file) {
    const std::string line = faults(doc);
    if (line.empty()) return true;
    static std::set<std::string> said;  // a new game reads the same file again: said once a run
    // The key joins file and line, so a changed finding is logged again, while a repeat stays
    // silent but still returns false.
    if (said.insert(file + line).second) ZLOG_ERROR("HelloWorld", "%s: %s", file.c_str(), line.c_str());
    return false;
}

}  // namespace MagicWallCheck
