// The reader of "inventory.json": every price and board factor of a sound file; a missing,
// malformed, deeply nested or wrong-typed member takes only its own item off sale, with one log
// line naming the file and the member.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "GameTestSupport.h"
#include "InventoryData.h"
#include "MagicWallCheck.h"
#include "engine/storage/FileUtils.h"

namespace {

using Members = std::map<std::string, std::string>;  // member -> raw JSON value

Members soundMembers() {
    Members m;
    const char* packs[] = {"magnets5", "magnets10", "magnets15", "tezz5", "tezz10", "tezz15"};
    for (int i = 0; i < 6; ++i) m[packs[i]] = std::to_string(1000 + i);
    for (int n = 1; n <= Game::ballCount(); ++n) m["Ball_" + std::to_string(n)] = std::to_string(n * 100);
    for (int n = 1; n <= Game::boardCount(); ++n) {
        const std::string b = "Board_" + std::to_string(n);
        m[b] = std::to_string(n * 1000);
        m[b + "_RotationFactor"] = "0.5";
        m[b + "_InitialDistanceFactor"] = "900";
        m[b + "_MaximumDistanceFactor"] = "2800";
        m[b + "_DistanceIncreaseFactor"] = "1";  // a number member may be written as an integer
        m[b + "_Exhuast_Distance"] = "60";
    }
    return m;
}

// Values are written as they are, without quoting or escaping. That lets a case put in a string,
// an array or null, but a string value has to bring its own quotes.
std::string toJson(const Members& m) {
    std::ostringstream out;
    out << "{";
    bool first = true;
    for (const auto& [key, value] : m) {
        // The comma goes before every member but the first, so no trailing comma can make the
        // sound file malformed.
        out << (first ? "" : ",") << "\"" << key << "\":" << value;
        first = false;
    }
    out << "}";
    return out.str();
}

std::vector<std::string> errors(const gametest::LogCapture& log) {
    return log.errors();
}

TEST(InventoryDataTest, ASoundFileGivesEveryPriceAndBoardFactorWithoutComplaint) {
    // The capture has to exist before the parse, or the reader's lines would be missed.
    gametest::LogCapture log;
    const InventoryData data = InventoryData::parse(toJson(soundMembers()));
    EXPECT_TRUE(errors(log).empty());
    EXPECT_EQ(data.packPrice("magnets5"), 1000);
    EXPECT_EQ(data.packPrice("tezz15"), 1005);
    EXPECT_EQ(data.packPrice("magnets20"), std::nullopt);  // not a pack
    EXPECT_EQ(data.ballPrice(9), 900);
    // Ten is one past the last ball, and board 0 below is one before the first; both must be
    // refused, not clamped.
    EXPECT_EQ(data.ballPrice(10), std::nullopt);
    EXPECT_EQ(data.boardPrice(11), 11000);
    EXPECT_EQ(data.boardPrice(0), std::nullopt);
    ASSERT_TRUE(data.boardTuning(4).has_value());
    EXPECT_FLOAT_EQ(data.boardTuning(4)->rotationFactor, 0.5f);
    EXPECT_EQ(data.boardTuning(4)->initialDistanceFactor, 900);
    EXPECT_EQ(data.boardTuning(4)->maximumDistanceFactor, 2800);
    EXPECT_FLOAT_EQ(data.boardTuning(4)->distanceIncreaseFactor, 1.0f);
    EXPECT_EQ(data.boardTuning(4)->exhaustDistance, 60);
}

TEST(InventoryDataTest, TheShippedFileIsReadWhole) {
    gametest::LogCapture log;
    std::ifstream in(std::string(ZORVANE_ASSET_DIR) + "/inventory.json");
    std::stringstream text;
    text << in.rdbuf();
    const InventoryData data = InventoryData::parse(text.str());
    EXPECT_TRUE(errors(log).empty());
    for (const char* pack : {"magnets5", "magnets10", "magnets15", "tezz5", "tezz10", "tezz15"})
        EXPECT_TRUE(data.packPrice(pack).has_value()) << pack;
    for (int n = 1; n <= Game::ballCount(); ++n) EXPECT_TRUE(data.ballPrice(n).has_value()) << n;
    for (int n = 1; n <= Game::boardCount(); ++n) EXPECT_TRUE(data.boardPrice(n).has_value()) << n;
}

// One member spoilt: only its item goes off sale, and one line names the file and the member.
TEST(InventoryDataTest, ASpoiltMemberTakesOnlyItsItemOffSale) {
    // One way to spoil one member; the reason serves only as a label in failure output.
    struct Case {
        const char* member;
        const char* value;  // null: the member is left out
        const char* why;
    };
    // Integer members must be written as plain integers: 1.5e3 equals 1500 and 60.0 equals 60, yet
    // both are refused. 3000000000 is valid JSON but exceeds the 32-bit limit of 2147483647. The
    // rotation factor is a number member, so it is spoilt by leaving it out or by a wrong type.
    const Case cases[] = {
        {"magnets5", nullptr, "missing"},
        {"magnets5", "\"1000\"", "a string"},
        {"tezz10", "-5", "a negative price"},
        {"Ball_3", "1500.5", "a fraction"},
        {"Ball_3", "1.5e3", "an exponent"},
        {"Ball_3", "true", "a boolean"},
        {"Board_2", "3000000000", "beyond 32 bits"},
        {"Board_2", "null", "null"},
        {"Board_4_RotationFactor", nullptr, "a missing factor"},
        {"Board_4_RotationFactor", "\"fast\"", "a factor as a string"},
        {"Board_4_Exhuast_Distance", "60.0", "an integer factor written with a fraction"},
        {"Board_4_InitialDistanceFactor", "[900]", "an array"},
        {"Board_4_MaximumDistanceFactor", "{\"a\":1}", "an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + ": " + c.why);
        // A fresh copy for each case keeps one spoilt member from adding to the next.
        Members m = soundMembers();
        if (c.value)
            m[c.member] = c.value;
        else
            m.erase(c.member);
        // Made anew for each case, so the count of one line below covers this parse alone.
        gametest::LogCapture log;
        const InventoryData data = InventoryData::parse(toJson(m), "inventory.json");
        const std::vector<std::string> lines = errors(log);
        // Stops here on a wrong count, since the next checks read the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("inventory.json"), std::string::npos) << lines[0];
        // The quotes are part of the search, so a line about "Board_4" would not pass for one
        // about "Board_4_RotationFactor".
        EXPECT_NE(lines[0].find(std::string("\"") + c.member + "\""), std::string::npos) << lines[0];

        const std::string member = c.member;
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (member.rfind("magnets", 0) == 0 || member.rfind("tezz", 0) == 0) {
            EXPECT_EQ(data.packPrice(member), std::nullopt);
            // The neighbour must be a different pack from the spoilt one, so the choice switches
            // when magnets5 itself is spoilt.
            EXPECT_TRUE(data.packPrice(member == "magnets5" ? "magnets10" : "magnets5").has_value());
        } else if (member.rfind("Ball_", 0) == 0) {
            // The numbers are fixed to the table above: its ball cases all use ball 3. A case for
            // another ball needs these checks changed too.
            EXPECT_EQ(data.ballPrice(3), std::nullopt);
            EXPECT_TRUE(data.ballPrice(2).has_value());
            EXPECT_TRUE(data.ballPrice(4).has_value());
        } else if (member == "Board_2") {
            EXPECT_EQ(data.boardPrice(2), std::nullopt);
            EXPECT_TRUE(data.boardTuning(2).has_value());  // the tuning itself is sound
            EXPECT_TRUE(data.boardPrice(3).has_value());
        } else {
            // A board whose tuning is incomplete cannot be sold; the others still can.
            EXPECT_EQ(data.boardTuning(4), std::nullopt);
            EXPECT_EQ(data.boardPrice(4), std::nullopt);
            EXPECT_TRUE(data.boardPrice(5).has_value());
        }
    }
}

// A broken file as a whole: one line naming the file, nothing for sale, no crash.
TEST(InventoryDataTest, ABrokenFileLeavesNothingForSale) {
    // A parser that recurses once per bracket without a depth limit could run out of stack on
    // this. The second text is balanced, so there the depth alone must be refused, not a missing
    // bracket.
    const std::string deep(200000, '[');
    const std::string closedDeep = std::string(100000, '[') + std::string(100000, ']');
    const std::pair<std::string, const char*> cases[] = {
        {"", "empty"},
        {"{\"magnets5\": 1000,", "cut short"},
        {"{\"magnets5\": 1000} trailing", "text after the object"},
        {"[1, 2, 3]", "an array at the top"},
        {"\"inventory\"", "a string at the top"},
        {deep, "200000 unclosed arrays"},
        {closedDeep, "100000 nested arrays"},
        {"{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "a deep member"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(why);
        gametest::LogCapture log;
        const InventoryData data = InventoryData::parse(text, "inventory.json");
        const std::vector<std::string> lines = errors(log);
        // A deep member inside a sound object is merely ignored; the rest of the file is missing.
        if (std::string(why) != "a deep member") {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("inventory.json"), std::string::npos) << lines[0];
        }
        // One item of each kind stands for the rest. In the first cases magnets5 is present with a
        // sound price, so it must be dropped because the file as a whole is broken.
        EXPECT_EQ(data.packPrice("magnets5"), std::nullopt);
        EXPECT_EQ(data.ballPrice(2), std::nullopt);
        EXPECT_EQ(data.boardPrice(1), std::nullopt);
        EXPECT_EQ(data.boardTuning(1), std::nullopt);
    }
}

TEST(InventoryDataTest, AMissingFileIsOneLineAndNothingForSale) {
    gametest::LogCapture log;
    // Goes through load, unlike the other tests, and expects the name passed in to appear in the
    // log line.
    const InventoryData data = InventoryData::load("no-such-inventory.json");
    const std::vector<std::string> lines = errors(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no-such-inventory.json"), std::string::npos);
    EXPECT_EQ(data.packPrice("tezz5"), std::nullopt);
    EXPECT_EQ(data.ballPrice(1), std::nullopt);
}

// Every member of the wrong type, or none of them: still one line for the file, with the count.
TEST(InventoryDataTest, ManySpoiltMembersAreOneLineForTheFile) {
    Members m = soundMembers();
    for (auto& [key, value] : m) value = "\"wrong\"";
    for (const std::string& text : {toJson(m), std::string("{}")}) {
        SCOPED_TRACE(text.substr(0, 40));
        gametest::LogCapture log;
        const InventoryData data = InventoryData::parse(text, "inventory.json");
        ASSERT_EQ(errors(log).size(), 1u);
        EXPECT_NE(errors(log)[0].find("inventory.json: 81 members missing or malformed"), std::string::npos)
            << errors(log)[0];
        EXPECT_EQ(data.packPrice("magnets5"), std::nullopt);
        EXPECT_EQ(data.boardPrice(1), std::nullopt);
    }
}

// The layout file: the shipped one is sound; every value of the wrong type, or none of the members
// the course reads, is said in one line for the file.
TEST(MagicWallCheckTest, WrongTypesOrNoMembersAreOneLineForTheFile) {
    struct Case {
        const char* json;
        const char* says;  // empty: sound
    };
    const Case cases[] = {
        {R"({"Wall1_Count":1,"Wall1_1_X":10,"Wall1_1_Y":20,"Wall1_1_Angle":12.5,"Tezz1_1_Type":"Coin"})", ""},
        {R"({"Wall1_Count":"1","Wall1_1_X":1.5,"Wall1_1_Angle":"steep","Tezz1_1_Type":7,"Ring1_Y":null})",
         "5 of 5 members of the wrong type (\"Wall1_Count\" is not a 32-bit integer"},
        {R"({"colour":"blue","walls":[]})", "none of the layout or reward members"},
        {"[1,2]", "the top level is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        rapidjson::Document doc;
        doc.Parse(c.json);
        const std::string line = MagicWallCheck::faults(doc);
        if (!*c.says) {
            EXPECT_EQ(line, "");
        } else {
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
        }
    }
    std::ifstream shipped(std::string(ZORVANE_ASSET_DIR) + "/MagicWall.json");
    std::stringstream text;
    text << shipped.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    EXPECT_EQ(MagicWallCheck::faults(doc), "");
}

}  // namespace
