// Damaged data met by the gameplay scene: a layout count far past what the file lists, JSON that is
// empty, not an object or nested without end, counters at the top of their range, and a stored ball
// or board that does not exist. Each ends in a safe value and one line naming the problem.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ContactRulesSupport.h"
#include "Counters.h"
#include "GameTestSupport.h"
#include "GameplayFixture.h"
#include "engine/services/ServicesTestSupport.h"
#include "rapidjson/document.h"

namespace {

using gameplay::GameplayFixture;
using gametest::LogCapture;

// Counts error lines, not matches: a line holding the fragment twice still adds 1, because the
// comparison yields a bool that is summed as 0 or 1.
int errorsContaining(const LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& e : log.errors()) n += e.find(fragment) != std::string::npos;
    return n;
}

TEST(DataFaults, CountersStopAtTheEndsOfTheirRange) {
    struct Case {
        int total, amount, expected;
    };
    // 2147483600 + 200 would be 2147483800, which is 153 past INT_MAX, so the sum is cut. INT_MAX
    // - 5 plus 5 lands exactly on the limit, and the last two rows of plain sums show that nothing
    // is cut inside the range.
    const Case cases[] = {
        {2147483600, 200, INT_MAX}, {INT_MAX, 1, INT_MAX},  {INT_MAX - 5, 5, INT_MAX},
        {5000, 200, 5200},          {INT_MIN, -1, INT_MIN}, {3, -1, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(addSaturated(c.total, c.amount), c.expected) << c.total << " + " << c.amount;
}

TEST(DataFaults, JsonFilesThatAreNotLayoutsGiveAnEmptyObjectAndSayWhy) {
    zen::test::TempDir dir;
    struct Case {
        const char* file;
        std::string bytes;  // nothing written when empty and the file is "missing.json"
        const char* says;
    };
    const Case cases[] = {
        {"missing.json", "", "is missing"},
        {"empty.json", "", "is empty"},
        {"array.json", "[1, 2, 3]", "does not hold an object at its top level"},
        {"number.json", "42", "does not hold an object at its top level"},
        {"cut.json", "{\"Wall1_Count\": ", "is not valid JSON"},
        {"deep.json", std::string(200000, '['), "is not valid JSON"},
        {"deep-closed.json", std::string(100000, '[') + std::string(100000, ']'), "does not hold an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string(c.file) != "missing.json") dir.write(c.file, c.bytes);
        LogCapture log;
        const std::unique_ptr<rapidjson::Document> doc = HelloWorld::loadJsonDocument(dir.file(c.file));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->IsObject());
        EXPECT_EQ(doc->MemberCount(), 0u);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(c.file), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(c.says), std::string::npos) << log.errors()[0];
        EXPECT_EQ(log.errors()[0].find("No error"), std::string::npos) << log.errors()[0];
    }
}

TEST(DataFaults, ANumberPastAFloatsRangeReadsAsAbsent) {
    rapidjson::Document doc;
    // Both large values fit a double, so the parse succeeds, but a float ends near 3.4e38 and the
    // narrowing has to be checked. 2.5 is exact in binary, which allows a plain equality test.
    doc.Parse(R"({"Wall1_1_Angle": -1e300, "Ring1_Angle": 1e39, "Board_1_RotationFactor": 2.5})");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(HelloWorld::jsonFloat(&doc, "Wall1_1_Angle"), 0.0f);  // would be an infinite angle
    EXPECT_EQ(HelloWorld::jsonFloat(&doc, "Ring1_Angle"), 0.0f);
    EXPECT_EQ(HelloWorld::jsonFloat(&doc, "Board_1_RotationFactor"), 2.5f);
}

TEST(DataFaults, ALayoutCountIsCutToTheItemsTheFileLists) {
    rapidjson::Document doc;
    // Layout numbers no other test uses: a fault is logged once per process, whichever test meets it.
    doc.Parse(R"({"Wall91_Count": 100000000, "Wall91_1_X": 1, "Wall91_2_X": 2, "Wall91_3_X": 3,
                  "Wall92_Count": 2, "Wall92_1_X": 1, "Wall92_2_X": 2, "Wall92_3_X": 3,
                  "Wall93_Count": -4, "Wall94_Count": "many", "Wall95_Count": 3, "Wall95_1_X": 1, "Wall95_3_X": 3})");
    ASSERT_TRUE(doc.IsObject());
    // Builds the key that proves an item exists: wallX(91)(2) gives "Wall91_2_X".
    const auto wallX = [](int k) { return [k](int i) { return zen::formatString("Wall%d_%d_X", k, i); }; };
    LogCapture log;
    struct Case {
        int layout, expected;
        bool logged;
    };
    // 91 claims a hundred million and lists three, giving 3. 92 lists three but claims 2, and the
    // claim holds. A negative count and a text count give 0 without a line. 95 claims 3 but lacks
    // item 2, so counting stops at 1 although item 3 is there.
    const Case cases[] = {{91, 3, true}, {92, 2, false}, {93, 0, false}, {94, 0, false}, {95, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::string key = zen::formatString("Wall%d_Count", c.layout);
        EXPECT_EQ(HelloWorld::layoutCount(&doc, key, wallX(c.layout)), c.expected);
        EXPECT_EQ(HelloWorld::layoutCount(&doc, key, wallX(c.layout)), c.expected);
        EXPECT_EQ(errorsContaining(log, key + " is"), c.logged ? 1 : 0);  // once, not at every placement
    }
}

class DataFaultsGameTest : public GameplayFixture {};

TEST_F(DataFaultsGameTest, AHugeWallCountPlacesTheListedWallsAndTheGameGoesOn) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    // Every layout claims a hundred million walls and lists two.
    std::string json = "{";
    for (int k = 1; k <= 9; ++k)
        json += zen::formatString(R"("Wall%d_Count": 100000000, "Wall%d_1_X": 500, "Wall%d_1_Y": 300, )"
                                  R"("Wall%d_2_X": 1500, "Wall%d_2_Y": 600, )",
                                  k, k, k, k, k);
    json += R"("end": 0})";
    g->magicWallDoc = std::make_unique<rapidjson::Document>();
    g->magicWallDoc->Parse(json.c_str());
    ASSERT_TRUE(g->magicWallDoc->IsObject());
    const int bodiesBefore = g->world->GetBodyCount();
    g->placeMagicWalls(0);
    EXPECT_EQ(g->world->GetBodyCount(), bodiesBefore + 2);
    for (int i = 0; i < 30; ++i) step();
}

TEST_F(DataFaultsGameTest, ACoinRewardAtTheTopOfTheRangeStopsThere) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    g->magicWallDoc = HelloWorld::loadJsonDocument(std::string(ZORVANE_FIXTURE_DIR) + "/game/MagicWallRewards.json");
    store().setIntegerForKey("TotalEarnedCoins", 2147483600);  // the store is what a gain adds to
    g->wallHitActive = true;
    g->wallHitCount = 46;
    g->unhitWallCounter();
    EXPECT_EQ(g->coinTotal, INT_MAX);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), INT_MAX);
}

TEST_F(DataFaultsGameTest, AStoredBallOrBoardThatDoesNotExistIsPlayedAsNumberOneAndSaidSo) {
    gameplay::GameOptions options;
    // One value lies above the range and one below it, and both are stored before the scene
    // starts.
    options.beforeLaunch = [] {
        zen::SettingsStore::instance().setIntegerForKey("SelectedBall", 42);
        zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", -3);
    };
    HelloWorld* g = startGame(options);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->selectedBall, 1);
    EXPECT_EQ(g->selectedBoard, 1);
    EXPECT_TRUE(driver().logged("stored SelectedBall 42 is not a ball"));
    EXPECT_TRUE(driver().logged("stored SelectedBoard -3 is not a board"));
}

// An edited store that selects an item the player never bought: the first owned one is played.
TEST_F(DataFaultsGameTest, AStoredBallOrBoardThatIsNotOwnedFallsBackToTheFirstOwnedOne) {
    gameplay::GameOptions options;
    options.beforeLaunch = [] {
        auto& s = zen::SettingsStore::instance();
        s.setIntegerForKey("FirstLaunch", 1);  // no grants: the store says what is owned
        s.setIntegerForKey("Ball_1", 0);
        s.setIntegerForKey("Ball_3", 1);
        s.setIntegerForKey("Ball_6", 1);
        s.setIntegerForKey("SelectedBall", 8);
        s.setIntegerForKey("Board_1", 1);
        s.setIntegerForKey("SelectedBoard", 9);
    };
    HelloWorld* g = startGame(options);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->selectedBall, 3);
    EXPECT_EQ(g->selectedBoard, 1);
    EXPECT_TRUE(driver().logged("stored SelectedBall 8 is not owned; playing ball 3"));
}

}  // namespace
