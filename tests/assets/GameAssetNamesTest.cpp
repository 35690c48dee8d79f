// Every asset name the game's code asks for is in the generated manifest.
//
// The game's sources are read as text: each string literal that ends in an asset extension is a name the
// game loads. Names with printf fields are expanded over the values the code feeds them (the table below),
// and each resulting name must be a picture, a sheet, a frame, a particle, shape, sound, font, shader or
// data file of the manifest. A frame must sit in a sheet of every bucket, since the game runs on all three.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = ZORVANE_ASSET_DIR;
const fs::path kSources = fs::path(ZORVANE_SOURCE_DIR) / "Classes";
const std::vector<std::string> kBuckets = {"High", "Medium", "Small"};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Literal {
    std::string text;
    std::string where;  // "File.cpp:line"
};

/// String literals of C++ source text, outside comments and character literals; escapes kept as written.
std::vector<Literal> stringLiterals(const std::string& src, const std::string& file) {
    std::vector<Literal> out;
    int line = 1;
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        const char next = i + 1 < src.size() ? src[i + 1] : '\0';
        if (c == '\n') {
            ++line;
        } else if (c == '/' && next == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            --i;
        } else if (c == '/' && next == '*') {
            for (i += 2; i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/'); ++i)
                if (src[i] == '\n') ++line;
            ++i;
        } else if (c == '\'' || c == '"') {
            const int start = line;
            std::string text;
            for (++i; i < src.size() && src[i] != c && src[i] != '\n'; ++i) {
                if (src[i] == '\\' && i + 1 < src.size()) text += src[i++];
                text += src[i];
            }
            if (c == '"') out.push_back({text, file + ":" + std::to_string(start)});
        }
    }
    return out;
}

bool namesAsset(const std::string& s) {
    for (const char* ext : {".png", ".PNG", ".plist", ".mp3", ".ttf", ".fsh", ".json"}) {
        const std::string e = ext;
        if (s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

/// Fills a pattern's fields in order: each %d takes the next number, %s the bucket word.
std::string fill(const std::string& pattern, const std::vector<int>& numbers, const std::string& bucket) {
    std::string out;
    size_t n = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && n < numbers.size()) {
            out += std::to_string(numbers[n++]);
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            out += bucket;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

using Numbers = std::vector<std::vector<int>>;  // one list of field values per name

std::vector<int> range(int from, int to) {
    std::vector<int> v(static_cast<size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<int> without(std::vector<int> v, std::initializer_list<int> drop) {
    v.erase(
        std::remove_if(v.begin(), v.end(), [&](int x) { return std::find(drop.begin(), drop.end(), x) != drop.end(); }),
        v.end());
    return v;
}

Numbers each(const std::vector<int>& a) {
    Numbers out;
    for (int x : a) out.push_back({x});
    return out;
}

Numbers cross(const std::vector<int>& a, const std::vector<int>& b) {
    Numbers out;
    for (int x : a)
        for (int y : b) out.push_back({x, y});
    return out;
}

Numbers successivePairs(const std::vector<int>& a) {
    Numbers out;
    for (int x : a) out.push_back({x, x + 1});
    return out;
}

const std::vector<int> kThemes = range(1, 10);
const std::vector<int> kTwoPictureThemes = without(kThemes, {5, 10});  // themes 5 and 10 have one picture

/// The values the code feeds a pattern's %d fields; high tells the High bucket (false when there is no %s).
struct Pattern {
    const char* text;
    std::function<Numbers(bool high)> numbers;
};

const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> table = {
        // Theme pictures and their sheets (the High bucket splits most themes over more sheets).
        {"Background%d.png",
         [](bool) {
             return each({5, 10});
         }},
        {"Background%d_%d.png",
         [](bool) {
             return cross(kTwoPictureThemes, {1, 2, 3});
         }},
        {"Background%d_1.png", [](bool) { return each(kTwoPictureThemes); }},
        {"Background%d_%s.plist",
         [](bool high) {
             return high ? each({5, 10}) : each(kThemes);
         }},
        {"Background%d_1_%s.plist", [](bool high) { return high ? each(kTwoPictureThemes) : Numbers{}; }},
        {"Background%d_2_%s.plist", [](bool high) { return high ? each(kTwoPictureThemes) : Numbers{}; }},
        {"Hurdle%d_%d_%s.plist", [](bool high) { return cross(kThemes, high ? range(1, 5) : range(1, 2)); }},
        {"LevelUpBackground_%d_%s.plist", [](bool high) { return each(high ? range(1, 5) : range(1, 2)); }},
        {"Hurdle%d_%d.png", [](bool) { return cross(kThemes, range(1, 10)); }},
        {"Hurdle_%d.plist", [](bool) { return each(kThemes); }},
        // Bushes: 1 and 3 are one mirrored picture; transitions join theme t to t + 1.
        {"Bush_%d.png",
         [](bool) {
             return each({1, 3});
         }},
        {"Bush_%d_Left.png",
         [](bool) {
             return each(without(kThemes, {1, 3}));
         }},
        {"Bush_%d_Right.png",
         [](bool) {
             return each(without(kThemes, {1, 3}));
         }},
        {"Bush_%d%d_Left.png", [](bool) { return successivePairs(range(1, 9)); }},
        {"Bush_%d%d_Right.png", [](bool) { return successivePairs(range(1, 9)); }},
        // Equipment: balls 8 and 9 are four-picture animations, board 8 a 30-frame sheet animation,
        // boards 10 and 11 a base with a swinging booster.
        {"Ball_%d_%s.PNG", [](bool) { return each(range(1, 7)); }},
        {"Ball_%d_1_%s.PNG",
         [](bool) {
             return each({8, 9});
         }},
        {"Ball_%d_%d_%s.PNG",
         [](bool) {
             return cross({8, 9}, range(1, 4));
         }},
        {"Board_%d_%s.PNG", [](bool) { return each(without(range(1, 9), {8})); }},
        {"Board_%d.plist", [](bool) { return each(range(1, 9)); }},
        {"Board_%d_1.png", [](bool) { return each({8}); }},
        {"Board_8_%d.png", [](bool) { return each(range(1, 30)); }},
        {"Board_%d_Base_%s.PNG",
         [](bool) {
             return each({10, 11});
         }},
        {"Gear_Booster_%d_%s.PNG",
         [](bool) {
             return each({10, 11});
         }},
        // The equipment scene's item frames: balls 8 and 9 animate through 4 and 6 frames.
        {"Ball_%d.PNG", [](bool) { return each(range(1, 7)); }},
        {"Ball_%d_1.PNG",
         [](bool) {
             return each({8, 9});
         }},
        {"Ball_%d_%d.PNG",  // the equipment page: ball 8 in four pictures, ball 9 in six
         [](bool) {
             Numbers n = cross({8}, range(1, 4));
             for (const auto& v : cross({9}, range(1, 6))) n.push_back(v);
             return n;
         }},
        {"Board_%d.PNG", [](bool) { return each(without(range(1, 11), {8})); }},
        {"MagicWall_%d.PNG", [](bool) { return each(range(1, 6)); }},
        // Side exhausts of the boards outside the two shared families: board 9 (7 and 8 have none,
        // 10 and 11 fire from the booster).
        {"board %d fire boost (1).plist", [](bool) { return each({9}); }},
        {"board %d fire normal (1).plist", [](bool) { return each({9}); }},
    };
    return table;
}

/// Literals that end like an asset name but are not one the generator makes.
const std::map<std::string, std::string>& exceptions() {
    static const std::map<std::string, std::string> table = {
        {".png", "suffix: a sheet's picture from its list's name, a pickup frame from its kind"},
        {"back_blur.png", "the blurred snapshot, written to the writable folder at each pause and game over"},
        {"screen.png", "the screen capture shared from the game-over screen, written at run time"},
    };
    return table;
}

class GameAssetNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kAssets / "manifest.json")) << "assets not generated in " << kAssets;
        rapidjson::Document m;
        m.Parse(readFile(kAssets / "manifest.json").c_str());
        ASSERT_FALSE(m.HasParseError());
        ASSERT_TRUE(m.IsObject());
        for (const char* key : {"pictures", "particles", "sounds", "fonts", "shaders", "data"})
            if (m.HasMember(key) && m[key].IsArray())
                for (const auto& v : m[key].GetArray()) files.emplace(v.GetString());
        if (m.HasMember("shapes") && m["shapes"].IsObject())
            for (const auto& s : m["shapes"].GetObject()) files.emplace(s.name.GetString());
        if (m.HasMember("sheets") && m["sheets"].IsObject())
            for (const auto& s : m["sheets"].GetObject()) {
                const std::string sheet = s.name.GetString();
                files.insert(sheet);
                std::vector<std::string> in;  // buckets this sheet serves
                for (const auto& b : kBuckets)
                    if (sheet.size() > b.size() + 7 &&
                        sheet.compare(sheet.size() - b.size() - 7, b.size() + 7, "_" + b + ".plist") == 0)
                        in.push_back(b);
                if (in.empty()) in = kBuckets;
                for (const auto& f : s.value.GetArray())
                    for (const auto& b : in) frameBuckets[f.GetString()].insert(b);
            }
        for (const auto& entry : fs::directory_iterator(kSources)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            for (auto& lit : stringLiterals(readFile(entry.path()), entry.path().filename().string()))
                if (namesAsset(lit.text)) literals.push_back(std::move(lit));
        }
    }

    /// Why a concrete name is not in the manifest, or "" when it is.
    std::string lacks(const std::string& name) const {
        if (files.count(name)) return "";
        auto it = frameBuckets.find(name);
        if (it == frameBuckets.end()) return "not in the manifest";
        std::string missing;
        for (const auto& b : kBuckets)
            if (!it->second.count(b)) missing += " " + b;
        return missing.empty() ? "" : "frame in no sheet of bucket(s)" + missing;
    }

    std::set<std::string> files;                                // every file name of the manifest
    std::map<std::string, std::set<std::string>> frameBuckets;  // frame name -> buckets holding it
    std::vector<Literal> literals;
};

TEST(GameAssetNamesScan, ReadsStringLiteralsOutsideCommentsAndCharacters) {
    const std::string src =
        "// \"Commented.png\"\n"
        "auto a = \"Real.png\"; char q = '\"'; /* \"Block.png\"\n"
        "still comment */ auto b = formatString(\"Ball_%d_%s.PNG\", 1, \"x\");\n"
        "auto c = \"say \\\"hi\\\" board 2&3 fire normal.plist\";\n";
    std::vector<std::string> got;
    std::vector<std::string> where;
    for (const auto& lit : stringLiterals(src, "F.cpp")) {
        got.push_back(lit.text);
        where.push_back(lit.where);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Real.png", "Ball_%d_%s.PNG", "x",
                                             "say \\\"hi\\\" board 2&3 fire normal.plist"}));
    EXPECT_EQ(where, (std::vector<std::string>{"F.cpp:2", "F.cpp:3", "F.cpp:3", "F.cpp:4"}));
    EXPECT_EQ(fill("Hurdle%d_%d_%s.plist", {3, 5}, "Small"), "Hurdle3_5_Small.plist");
}

TEST_F(GameAssetNames, EveryNameTheGameAsksForShips) {
    // The scan must see the game's names at all, spaces and brackets included.
    std::set<std::string> seen;
    for (const auto& lit : literals) seen.insert(lit.text);
    for (const char* known : {"Game.plist", "Go_%s.PNG", "RESTART effect.mp3", "board %d fire boost (1).plist",
                              "american-typewriter-bold.ttf", "TextureBlur.fsh", "inventory.json"})
        EXPECT_TRUE(seen.count(known)) << "the scan of " << kSources << " missed " << known;

    std::map<std::string, const Pattern*> byText;
    for (const auto& p : patterns()) byText[p.text] = &p;

    std::set<std::string> reported;
    for (const auto& lit : literals) {
        const std::string& s = lit.text;
        if (exceptions().count(s) || !reported.insert(s).second) continue;
        const bool bucketed = s.find("%s") != std::string::npos;
        const bool numbered = s.find("%d") != std::string::npos;
        if (s.find('%') != std::string::npos && !bucketed && !numbered) {
            ADD_FAILURE() << lit.where << ": \"" << s << "\" has a field this test cannot expand";
            continue;
        }
        const Pattern* pattern = nullptr;
        if (numbered) {
            auto it = byText.find(s);
            if (it == byText.end()) {
                ADD_FAILURE() << lit.where << ": \"" << s
                              << "\" has a %d field: add the values the code uses to the pattern table";
                continue;
            }
            pattern = it->second;
        }
        for (const auto& bucket : bucketed ? kBuckets : std::vector<std::string>{""}) {
            const Numbers numbers = pattern ? pattern->numbers(bucket == "High") : Numbers{{}};
            for (const auto& n : numbers) {
                const std::string name = fill(s, n, bucket);
                const std::string why = lacks(name);
                EXPECT_TRUE(why.empty()) << lit.where << ": \"" << name << "\" (from \"" << s << "\") " << why;
            }
        }
    }
}

TEST_F(GameAssetNames, PatternTableAndExceptionsNameOnlyWhatTheCodeStillUses) {
    std::set<std::string> seen;
    for (const auto& lit : literals) seen.insert(lit.text);
    for (const auto& p : patterns()) EXPECT_TRUE(seen.count(p.text)) << "pattern no longer in the code: " << p.text;
    for (const auto& [name, why] : exceptions())
        EXPECT_TRUE(seen.count(name)) << "exception no longer in the code: " << name << " (" << why << ")";
    // An exception must not hide a real asset.
    for (const auto& [name, why] : exceptions()) EXPECT_FALSE(files.count(name)) << name << " ships after all";
}

}  // namespace
