// The launch's choices that need no window: the resolution bucket, stored defaults, the daily and
// first-launch grants, and the external asset folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "GameApp.h"
#include "GameTestSupport.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"

namespace {

using gametest::TempStore;

// Checks the launch decisions that GameApp offers as static functions, calling them without
// booting an app. Frame sizes go in and a bucket comes out; a bucket word and a calendar date go
// into the stored defaults, whose results are read back from a temporary settings store and the
// list of message boxes. date() builds the calendar values, so the daily grant is tested
// independently of the device clock. The host bridge and the clock source are process-wide, so the
// tests that change them put them back before they end.
std::tm date(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // Noon leaves room for a daylight saving shift of an hour, which tm_isdst = -1 leaves mktime
    // to work out, without the date slipping to a neighbouring day.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);  // fills tm_yday
    return t;
}

TEST(GameAppBucket, FrameHeightPicksTheBucketAndItsContentScale) {
    struct Case {
        float height;
        const char* word;
        float scale;
    };
    // The limits belong to the lower bucket: 1080 is still Medium and 640 still Small, while 1081
    // and 641 move up. The scales are 1080, 768 and 480 divided by the design height of 1536.
    const Case cases[] = {
        {1440, "High", 0.703125f}, {1081, "High", 0.703125f}, {1080, "Medium", 0.5f},  {768, "Medium", 0.5f},
        {641, "Medium", 0.5f},     {640, "Small", 0.3125f},   {480, "Small", 0.3125f}, {320, "Small", 0.3125f},
    };
    for (const Case& c : cases) {
        const GameApp::Bucket b = GameApp::bucketForFrameHeight(c.height);
        EXPECT_STREQ(b.word, c.word) << c.height;
        EXPECT_FLOAT_EQ(b.contentScale, c.scale) << c.height;
    }
}

TEST(GameAppBucket, TheFrameWidthDecidesThroughItsFourByThreeHeight) {
    struct Case {
        float width, height;
        const char* word;
    };
    // The rows sit close to the limits after width * 3 / 4: 1440 gives 1080 and stays Medium, 1441
    // gives 1080.75 and is High, 854 gives 640.5 and is Medium, 853 gives 639.75 and is Small. The
    // real height has no say, as 854 x 480 and 854 x 1280 share a bucket.
    const Case cases[] = {
        {1024, 768, "Medium"}, {1920, 1080, "High"},  {1440, 1080, "Medium"}, {1441, 1080, "High"},
        {2560, 1080, "High"},  {1280, 720, "Medium"}, {854, 480, "Medium"},   {853, 480, "Small"},
        {800, 1280, "Small"},  {854, 1280, "Medium"}, {1280, 1024, "Medium"}, {2048, 1536, "High"},
    };
    for (const Case& c : cases) {
        const GameApp::Bucket b = GameApp::bucketForFrame(c.width, c.height);
        EXPECT_STREQ(b.word, c.word) << c.width << " x " << c.height;
        // The width is a float, so the fraction survives. In whole numbers 854 * 3 / 4 would be
        // 640 and land in Small.
        EXPECT_FLOAT_EQ(b.contentScale, GameApp::bucketForFrameHeight(c.width * 3 / 4).contentScale);
    }
}

class GameAppStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running against a store that did not
        // open.
        ASSERT_TRUE(temp.opened());
        zen::clearMessageBoxes();
    }
    void TearDown() override { zen::clearMessageBoxes(); }
    zen::SettingsStore& store() { return temp.store(); }
    // Counts boxes whose title and text both match exactly, so a changed amount in the message
    // shows up as a missing box.
    int dailyBoxes() const {
        int n = 0;
        for (const auto& box : zen::getMessageBoxes())
            n += box.title == "Daily Coins" && box.text == "You just earned 100000 coins of the day.";
        return n;
    }
    // GoogleTest builds a new fixture for each test, so each one starts with an empty store. The
    // member is constructed before SetUp runs, which is why SetUp can already ask whether it
    // opened.
    TempStore temp{"launch"};
};

TEST_F(GameAppStoreTest, FreshInstallHoldsExactlyTheStartingKeys) {
    const std::tm today = date(2026, 3, 14);
    GameApp::applyStoredDefaults("Medium", today);

    EXPECT_EQ(store().getStringForKey("resolution"), "Medium");
    EXPECT_EQ(store().getStringForKey("Music"), "Music_On");
    EXPECT_EQ(store().getStringForKey("Ball_Sound"), "Ball_Sound_On");
    EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 1);
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), 1);
    EXPECT_EQ(store().getIntegerForKey("FirstLaunch"), 1);
    EXPECT_EQ(store().getIntegerForKey("Ball_1"), 1);
    EXPECT_EQ(store().getIntegerForKey("Board_1"), 1);
    // The starting 5000 are set first, then the day's 100000 its message announces arrive on top.
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 105000);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 3);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 2);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedRevivals"), 3);
    EXPECT_EQ(store().getIntegerForKey("LastYear"), today.tm_year);
    // std::tm counts years from 1900 and days from 0, so 14 March 2026 is stored as year 126 and
    // day 31 + 28 + 13 = 72.
    EXPECT_EQ(store().getIntegerForKey("LastDay"), today.tm_yday);
    EXPECT_EQ(dailyBoxes(), 1);

    // Comparing the whole key list also catches a key that should not be there, which the single
    // lookups above cannot. Both lists are sorted so that the store's own order does not matter.
    std::vector<std::string> keys;
    for (const auto& e : store().allEntries()) keys.push_back(e.key);
    std::sort(keys.begin(), keys.end());
    const std::vector<std::string> expected = {"Ball_1",
                                               "Ball_Sound",
                                               "Board_1",
                                               "FirstLaunch",
                                               "LastDay",
                                               "LastYear",
                                               "Music",
                                               "SelectedBall",
                                               "SelectedBoard",
                                               "TotalEarnedCoins",
                                               "TotalEarnedMagnets",
                                               "TotalEarnedRevivals",
                                               "TotalEarnedTezz",
                                               "resolution"};
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(keys, sortedExpected);
}

TEST_F(GameAppStoreTest, DailyGrantFollowsTheCalendar) {
    struct Step {
        std::tm when;
        int coinsAfter;
        const char* why;
    };
    store().setIntegerForKey("FirstLaunch", 1);  // not a fresh install
    store().setIntegerForKey("TotalEarnedCoins", 10);
    // The steps run in order on one store, each judged against the date the last grant left
    // behind. A grant needs a later year, or the same year and a later day, so the total climbs
    // from 10 by 100000 three times and then stays at 300010.
    const Step steps[] = {
        {date(2025, 12, 31), 100010, "first launch of the day"},
        {date(2025, 12, 31), 100010, "same day again"},
        {date(2026, 1, 1), 200010, "new year: day 0 is below day 364, the year decides"},
        {date(2026, 1, 2), 300010, "next day"},
        {date(2025, 6, 1), 300010, "clock set back a year"},
        {date(2026, 1, 1), 300010, "clock set back a day"},
    };
    for (const Step& s : steps) {
        zen::clearMessageBoxes();
        // A refused grant must leave the stored date alone. If the launch on 1 June 2025 overwrote
        // it, the next step on 1 January 2026 would count as a new year and pay out again.
        const int yearBefore = store().getIntegerForKey("LastYear");
        const int dayBefore = store().getIntegerForKey("LastDay");
        const bool granted = GameApp::grantDailyCoins(s.when);
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), s.coinsAfter) << s.why;
        EXPECT_EQ(dailyBoxes(), granted ? 1 : 0) << s.why;
        if (!granted) {
            EXPECT_EQ(store().getIntegerForKey("LastYear"), yearBefore) << s.why;
            EXPECT_EQ(store().getIntegerForKey("LastDay"), dayBefore) << s.why;
        }
    }
    // The date is still that of the last grant, 2 January 2026, and not of the last step tried.
    EXPECT_EQ(store().getIntegerForKey("LastYear"), 126);
    EXPECT_EQ(store().getIntegerForKey("LastDay"), 1);
}

// The two selections are treated differently: a ball of 0 goes back to 1, while board 7 is kept
// although no Board_7 key was stored.
TEST_F(GameAppStoreTest, LaterLaunchesKeepThePlayersChoicesAndRepairNoEquipment) {
    GameApp::applyStoredDefaults("High", date(2026, 3, 14));
    store().setStringForKey("Music", "Music_Off");
    store().setStringForKey("Ball_Sound", "Ball_Sound_Off");
    store().setIntegerForKey("SelectedBoard", 7);
    store().setIntegerForKey("SelectedBall", 0);
    store().setIntegerForKey("TotalEarnedCoins", 42);

    // The date is the same as in the first call, so no daily coins arrive and the 42 would change
    // only through a second first-launch grant.
    GameApp::applyStoredDefaults("Small", date(2026, 3, 14));
    EXPECT_EQ(store().getStringForKey("resolution"), "Small");  // always the current device
    EXPECT_EQ(store().getStringForKey("Music"), "Music_Off");
    EXPECT_EQ(store().getStringForKey("Ball_Sound"), "Ball_Sound_Off");
    EXPECT_EQ(store().getIntegerForKey("SelectedBall"), 1);  // 0 is repaired
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), 7);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 42);  // no second first-launch grant
}

// The bridge is emptied first so that the /sdcard fallback is what gets tested. The registered
// method then replaces just the root; the suffix stays the same.
TEST(GameAppExternalFolder, HostPathGetsTheAndroidDataSuffixOrFallsBack) {
    auto& bridge = zen::HostBridge::instance();
    bridge.unregisterAll();
    const std::string suffix = std::string("/Android/data/") + GameApp::kHostPackage + "/assets";
    EXPECT_EQ(GameApp::externalAssetFolder(), "/sdcard" + suffix);

    bridge.registerMethod("org/zorvane/MainActivity", "getExternalPath", "()Ljava/lang/String;",
                          [](const std::vector<zen::HostValue>&) -> zen::HostValue { return std::string("/media/x"); });
    EXPECT_EQ(GameApp::externalAssetFolder(), "/media/x" + suffix);
    bridge.unregisterAll();
}

// A null source brings back the device clock, which also keeps the fixed date from leaking into
// later tests. Just the year is compared with the real time, since the two clock reads happen at
// slightly different moments.
TEST(GameAppClock, SetSourceReplacesTheDeviceClock) {
    GameApp::setLocalTimeSource([] { return date(2030, 2, 1); });
    EXPECT_EQ(GameApp::localTime().tm_year, 130);
    EXPECT_EQ(GameApp::localTime().tm_yday, 31);
    GameApp::setLocalTimeSource(nullptr);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(GameApp::localTime().tm_year, local.tm_year);
}

}  // namespace
