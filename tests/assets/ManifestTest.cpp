// Checks the generated asset tree against its manifest and the data files against what the game reads.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/particle/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PropertyList.h"

namespace {

namespace fs = std::filesystem;

// Holds a generated asset directory to what its own manifest promises, and fixed data files to the
// keys and value types the game reads. The ManifestTest fixture parses manifest.json afresh before
// each of its tests, which then walk the manifest's lists and open the files named there. The
// DataFiles tests skip the manifest: they load a file by its known name, build numbered keys with
// key() and check them with holds(). Every path is taken relative to kAssets, which is fixed at
// build time.
const fs::path kAssets = ZORVANE_ASSET_DIR;

// A file that can't be opened yields an empty string rather than an error, so the failure shows up
// in the caller's own check, such as a parse error or a missing header. Binary mode keeps the
// bytes unaltered, which the magic number checks on sounds and fonts depend on.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ManifestTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may index the
    // manifest knowing that it is an object.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kAssets / "manifest.json")) << "assets not generated in " << kAssets;
        // Parse copies the strings into the document, so the temporary text may go away once the
        // call returns.
        manifest.Parse(readFile(kAssets / "manifest.json").c_str());
        ASSERT_FALSE(manifest.HasParseError());
        ASSERT_TRUE(manifest.IsObject());
    }

    // Gives an empty list when the key is absent or is not an array. The elements must be strings,
    // since GetString is called on them unchecked.
    std::vector<std::string> names(const char* key) const {
        std::vector<std::string> out;
        if (manifest.HasMember(key) && manifest[key].IsArray())
            for (const auto& v : manifest[key].GetArray()) out.emplace_back(v.GetString());
        return out;
    }

    // Counterpart of names() for entries that are objects: the member names are the file names,
    // and the values list what each file should contain.
    std::set<std::string> keysOf(const char* key) const {
        std::set<std::string> out;
        if (manifest.HasMember(key) && manifest[key].IsObject())
            for (const auto& m : manifest[key].GetObject()) out.emplace(m.name.GetString());
        return out;
    }

    rapidjson::Document manifest;
};

TEST_F(ManifestTest, EveryListedFileExists) {
    for (const char* kind : {"pictures", "particles", "sounds", "fonts", "shaders", "data"})
        for (const auto& name : names(kind)) EXPECT_TRUE(fs::is_regular_file(kAssets / name)) << kind << ": " << name;
    // Sheets and shapes are objects keyed by file name, so they go through keysOf; names() would
    // return nothing for them.
    for (const auto& name : keysOf("sheets")) EXPECT_TRUE(fs::is_regular_file(kAssets / name)) << "sheet " << name;
    for (const auto& name : keysOf("shapes")) EXPECT_TRUE(fs::is_regular_file(kAssets / name)) << "shapes " << name;
}

TEST_F(ManifestTest, SheetsListTheFramesOfTheManifestAndHaveTheirPicture) {
    for (const auto& m : manifest["sheets"].GetObject()) {
        const std::string name = m.name.GetString();
        zen::PlistValue sheet = zen::parsePropertyList(readFile(kAssets / name), name);
        ASSERT_TRUE(sheet.isDict()) << name;
        // Comparing sets ignores order and repeats but catches both directions: a frame missing
        // from the sheet and one the manifest doesn't know.
        std::set<std::string> expected, listed;
        for (const auto& f : m.value.GetArray()) expected.emplace(f.GetString());
        for (const auto& [frame, value] : sheet["frames"].asDict()) listed.insert(frame);
        EXPECT_EQ(listed, expected) << name;
        EXPECT_TRUE(fs::is_regular_file(kAssets / sheet["picture"].asString())) << name;
    }
}

TEST_F(ManifestTest, ShapeFilesHoldTheirBodies) {
    for (const auto& m : manifest["shapes"].GetObject()) {
        const std::string name = m.name.GetString();
        zen::PlistValue file = zen::parsePropertyList(readFile(kAssets / name), name);
        ASSERT_TRUE(file.isDict()) << name;
        // The shape file states its own layout version; 1 is the only one accepted here.
        EXPECT_EQ(file["metadata"]["format"].asInt(), 1) << name;
        for (const auto& body : m.value.GetArray())
            EXPECT_TRUE(file["bodies"].has(body.GetString())) << name << " lacks body " << body.GetString();
    }
}

TEST_F(ManifestTest, ParticleFilesLoadAndTheirTexturesShip) {
    // Gathers the frames of all sheets together, because a particle texture may name a frame in
    // any of them.
    std::set<std::string> frames;
    for (const auto& m : manifest["sheets"].GetObject())
        for (const auto& f : m.value.GetArray()) frames.emplace(f.GetString());
    auto particles = names("particles");
    // names() also returns an empty list for a missing key, and the loop below would then pass
    // without loading anything.
    EXPECT_FALSE(particles.empty());
    // The engine's own reader, which refuses a value of the wrong type.
    auto& files = zen::FileUtils::instance();
    // FileUtils is one shared instance, so its paths are kept for putting back after the loop. The
    // manifest's names are relative to kAssets, which is the sole search path while the configs
    // load.
    const auto savedPaths = files.getSearchPaths();
    files.setSearchPaths({kAssets.string()});
    for (const auto& name : particles) {
        zen::EmitterConfig config;
        ASSERT_TRUE(zen::ParticleSystem::loadConfig(name, config)) << name;
        EXPECT_GT(config.maxParticles, 0) << name;
        EXPECT_GT(config.life, 0.0f) << name;
        // An empty texture name is accepted. Otherwise it must be either a sheet frame or a
        // picture file of its own.
        if (!config.texture.empty()) {
            EXPECT_TRUE(frames.count(config.texture) || fs::is_regular_file(kAssets / config.texture))
                << name << ": " << config.texture;
        }
    }
    files.setSearchPaths(savedPaths);
}

TEST_F(ManifestTest, SoundsAreMp3AndFontsAreTrueType) {
    for (const auto& name : names("sounds")) {
        const std::string head = readFile(kAssets / name).substr(0, 3);
        const bool id3 = head == "ID3";
        // Without an ID3 tag the file must open with an MPEG frame sync, eleven set bits: 0xFF,
        // then a byte whose top three bits are set. For example 0xFB & 0xE0 is 0xE0 and passes,
        // while 0x1B & 0xE0 is 0 and fails. The casts matter because char may be signed, and 0xFF
        // would then compare as -1.
        const bool frame = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
                           (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || frame) << name;
    }
    for (const auto& name : names("fonts")) {
        const std::string head = readFile(kAssets / name).substr(0, 4);
        // The explicit length is needed because the literal starts with a zero byte; without it
        // the string would be empty.
        EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "true" || head == "OTTO") << name;
    }
}

// --- data files ---------------------------------------------------------------------------------

enum class Kind { Int, Number, String };

// False for a missing key as well as for a wrong type. Int wants a JSON integer that fits an int,
// so 5 passes and 5.0 does not; Number takes both.
bool holds(const rapidjson::Document& doc, const std::string& key, Kind kind) {
    auto it = doc.FindMember(key.c_str());
    if (it == doc.MemberEnd()) return false;
    switch (kind) {
        case Kind::Int:
            return it->value.IsInt();
        case Kind::Number:
            return it->value.IsNumber();
        case Kind::String:
            return it->value.IsString();
    }
    return false;
}

// ASSERT macros can't be used in a function that returns a value, so failures are only recorded
// here. Callers repeat the IsObject check with ASSERT_TRUE, because member lookup on a non-object
// is not allowed.
rapidjson::Document parseData(const char* name) {
    rapidjson::Document doc;
    doc.Parse(readFile(kAssets / name).c_str());
    EXPECT_FALSE(doc.HasParseError()) << name;
    EXPECT_TRUE(doc.IsObject()) << name;
    return doc;
}

// Fills up to three %d places; unused trailing arguments are ignored. key("Wall%d_%d_X", 2, 5)
// gives "Wall2_5_X". A result longer than 127 characters would be cut off.
std::string key(const char* pattern, int a, int b = 0, int c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

TEST(DataFiles, InventoryHoldsEveryPriceAndBoardFactor) {
    rapidjson::Document doc = parseData("inventory.json");
    ASSERT_TRUE(doc.IsObject());
    for (const char* pack : {"magnets5", "magnets10", "magnets15", "tezz5", "tezz10", "tezz15"})
        EXPECT_TRUE(holds(doc, pack, Kind::Int)) << pack;
    for (int ball = 1; ball <= 9; ++ball) EXPECT_TRUE(holds(doc, key("Ball_%d", ball), Kind::Int)) << ball;
    const std::vector<std::pair<const char*, Kind>> boardMembers = {
        {"Board_%d", Kind::Int},
        {"Board_%d_RotationFactor", Kind::Number},
        {"Board_%d_InitialDistanceFactor", Kind::Int},
        {"Board_%d_MaximumDistanceFactor", Kind::Int},
        {"Board_%d_DistanceIncreaseFactor", Kind::Number},
        {"Board_%d_Exhuast_Distance", Kind::Int},
    };
    for (int board = 1; board <= 11; ++board) {
        for (const auto& [pattern, kind] : boardMembers)
            EXPECT_TRUE(holds(doc, key(pattern, board), kind)) << key(pattern, board);
        // Reading an absent or non-integer member is an error in RapidJSON, so the two are
        // compared only when both hold; the loop above has already reported the other cases. Equal
        // distances are allowed.
        if (holds(doc, key("Board_%d_InitialDistanceFactor", board), Kind::Int) &&
            holds(doc, key("Board_%d_MaximumDistanceFactor", board), Kind::Int)) {
            EXPECT_LE(doc[key("Board_%d_InitialDistanceFactor", board).c_str()].GetInt(),
                      doc[key("Board_%d_MaximumDistanceFactor", board).c_str()].GetInt())
                << "board " << board;
        }
    }
}

TEST(DataFiles, MagicWallHoldsLayoutsRingsBoostLayoutsAndRewards) {
    rapidjson::Document doc = parseData("MagicWall.json");
    ASSERT_TRUE(doc.IsObject());
    // Returns -1 for a missing or non-integer member, so a single lower bound check catches those
    // along with values that are too small.
    auto count = [&](const std::string& k) { return holds(doc, k, Kind::Int) ? doc[k.c_str()].GetInt() : -1; };
    for (int k = 1; k <= 9; ++k) {
        ASSERT_GE(count(key("Wall%d_Count", k)), 1) << "wall layout " << k;
        for (int i = 1; i <= count(key("Wall%d_Count", k)); ++i) {
            EXPECT_TRUE(holds(doc, key("Wall%d_%d_X", k, i), Kind::Int)) << key("Wall%d_%d_X", k, i);
            EXPECT_TRUE(holds(doc, key("Wall%d_%d_Y", k, i), Kind::Int)) << key("Wall%d_%d_Y", k, i);
            EXPECT_TRUE(holds(doc, key("Wall%d_%d_Angle", k, i), Kind::Number)) << key("Wall%d_%d_Angle", k, i);
        }
    }
    for (int t = 1; t <= 10; ++t) {
        EXPECT_TRUE(holds(doc, key("Ring%d_X", t), Kind::Int)) << t;
        EXPECT_TRUE(holds(doc, key("Ring%d_Y", t), Kind::Int)) << t;
        EXPECT_TRUE(holds(doc, key("Ring%d_Angle", t), Kind::Number)) << t;
    }
    for (int k = 1; k <= 5; ++k) {
        ASSERT_GE(count(key("Tezz%d_Count", k)), 1) << "boost layout " << k;
        for (int i = 1; i <= count(key("Tezz%d_Count", k)); ++i) {
            const std::string type = key("Tezz%d_%d_Type", k, i);
            // Must be fatal, since the next line reads the value as a string.
            ASSERT_TRUE(holds(doc, type, Kind::String)) << type;
            const std::string value = doc[type.c_str()].GetString();
            EXPECT_TRUE(value == "bag" || value == "suitcase") << type << " = " << value;
            EXPECT_TRUE(holds(doc, key("Tezz%d_%d_X", k, i), Kind::Int)) << key("Tezz%d_%d_X", k, i);
            EXPECT_TRUE(holds(doc, key("Tezz%d_%d_Y", k, i), Kind::Int)) << key("Tezz%d_%d_Y", k, i);
        }
    }
    const std::set<std::string> kinds = {"Coin", "Magnet", "Ironman", "Revival"};
    for (int c = 1; c <= 11; ++c) {
        // Every class needs a variant: the reward draw divides by the variant count.
        ASSERT_GE(count(key("HitCondition%d_Count", c)), 1) << "reward class " << c;
        // The keys nest by class, variant and item. If HitCondition3_Count is 2,
        // HitCondition3_2_Count gives the number of items in the second variant, and its first
        // item is read from HitCondition3_2_1_Type and HitCondition3_2_1_Value.
        for (int v = 1; v <= count(key("HitCondition%d_Count", c)); ++v) {
            ASSERT_GE(count(key("HitCondition%d_%d_Count", c, v)), 1) << key("HitCondition%d_%d_Count", c, v);
            for (int i = 1; i <= count(key("HitCondition%d_%d_Count", c, v)); ++i) {
                const std::string type = key("HitCondition%d_%d_%d_Type", c, v, i);
                ASSERT_TRUE(holds(doc, type, Kind::String)) << type;
                EXPECT_TRUE(kinds.count(doc[type.c_str()].GetString())) << type;
                EXPECT_GT(count(key("HitCondition%d_%d_%d_Value", c, v, i)), 0) << type;
            }
        }
    }
}

TEST(DataFiles, BlurShaderDeclaresTheUniformsTheBlurSets) {
    // The declarations are matched as plain text, so spacing and the array size 64 must agree
    // exactly with the strings below.
    const std::string source = readFile(kAssets / "TextureBlur.fsh");
    for (const char* decl : {"uniform vec2 pixelSize", "uniform vec2 direction", "uniform int radius",
                             "uniform float weights[64]", "uniform sampler2D u_texture", "varying vec2 v_texCoord"})
        EXPECT_NE(source.find(decl), std::string::npos) << decl;
}

}  // namespace
