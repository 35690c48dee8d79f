// Coins, the earned-coins pop-up and magic-wall rewards: bags and suitcases are stored at once,
// quick gains share one pop-up, chains of hits on real walls close by time or by count and pay by
// their class from the reward tables, a malformed table pays nothing for its bad entries, and a
// scripted run stores exactly the coins it collected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ContactRulesSupport.h"
#include "GameplayFixture.h"
#include "rapidjson/document.h"

namespace {

using gameplay::GameplayFixture;
using namespace rewards_test;

// Follows coins and stock from a gain to the counters, the stored values and the labels. A wall
// hit raises wallHitCount, frame steps run wallHitTimer, and unhitWallCounter closes the chain,
// destroys the last wall and pays from magicWallDoc. Some tests make real contacts and let the
// frames close the chain; others set wallHitActive and wallHitCount by hand and call
// unhitWallCounter, which reaches a high class without playing the hits. A table has to be put in
// after the start and before the chain closes.
const std::string kFixtures = std::string(ZORVANE_FIXTURE_DIR) + "/game/";

class ScoreRewardsTest : public GameplayFixture {
protected:
    // Empties the course and takes the ball out of play, so that contacts come from the test
    // itself. The records are cleared last to leave out the start-up sounds. Returns null when no
    // scene came up, which callers sort out with booted().
    HelloWorld* start() {
        HelloWorld* g = startGame();
        if (!g) return nullptr;
        clearCourse(g);
        ballAway(g);
        parkBall(g);
        driver().clearRecords();
        return g;
    }
    /// Swaps the scene's layout document for a fixture file.
    static void useTable(HelloWorld* g, const std::string& file) {
        // The scene owns the document, so this replaces the table of this one game, and the next
        // payout already reads the new one.
        g->magicWallDoc = HelloWorld::loadJsonDocument(kFixtures + file);
    }
    /// A magic wall on the course with the game's own wall shape.
    static zen::Sprite* addWall(HelloWorld* g, zen::Vec2 at) {
        return addItem(g, "MagicWall_1.PNG", "MagicWall", at, Shape::File, false, "MagicWall.plist", "MagicWall");
    }
    /// One hit: the ball touches the wall and leaves it again, no time passes.
    static void hit(HelloWorld* g, zen::Node* wall) {
        // Box2D makes contacts only if at least one of the two bodies is dynamic, so the ball's
        // type is set before it is moved onto the wall.
        g->ballBody->SetType(b2_dynamicBody);
        // The wall's position is relative to its parent, the scroll layer, and has to be converted
        // before the ball can be sent there.
        ballTo(g, zen::Vec2(wall->getParent()->convertToWorldSpace(wall->getPosition())));
        // The ball has to leave again, because a lasting touch would not count as another hit on
        // the next call.
        ballAway(g);
        parkBall(g);
    }
    /// Frames until the open chain is closed (at most `seconds` of wall-clock time).
    void runUntilPaid(HelloWorld* g, float seconds = 1.5f) {
        // Giving up after the time limit is silent, so callers check wallHitActive afterwards.
        // Step time runs twice as fast as frame time here, so the default of 1.5 s covers 3 s,
        // more than the 2 s a chain stays open.
        for (float t = 0; t < seconds && g->wallHitActive; t += kFrame) step();
    }
    int storedCoins() { return store().getIntegerForKey("TotalEarnedCoins"); }
};

TEST_F(ScoreRewardsTest, BagAndSuitcaseCoinsAreStoredAtTheMomentOfTheContact) {
    struct Case {
        const char* frame;
        const char* name;
        int coins;
    } cases[] = {{"bag.png", "bag", 200}, {"suitcase.png", "suitcase", 500}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // start() took the ball out of play; it must be dynamic again to touch the items.
    g->ballBody->SetType(b2_dynamicBody);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, because the coins of the bag are still in the totals when the
        // suitcase comes.
        const int stored = storedCoins(), total = g->coinTotal, earned = g->earnedCoins;
        ASSERT_EQ(stored, total);
        const zen::Vec2 at(0.4f * kW, 0.8f * kH);
        addItem(g, c.frame, c.name, at);
        ballTo(g, at);
        // Before any frame step.
        EXPECT_EQ(storedCoins(), stored + c.coins);
        EXPECT_EQ(g->coinTotal, total + c.coins);
        EXPECT_EQ(g->earnedCoins, earned + c.coins);
        // Shows this gain alone, which holds for the second case only because the first pop-up was
        // given time to close.
        EXPECT_EQ(g->earnedCoinsLabel->getString(), std::to_string(c.coins));
        ballAway(g);
        step();
        advanceSeconds(0.5f);  // the pop-up closes
    }
}

TEST_F(ScoreRewardsTest, GainsWhileThePopUpShowsAreSummedAtTheFirstPlace) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->coinsPrefixSprite->isVisible());
    // Two distant points, so the position tells which gain placed the pop-up.
    const zen::Vec2 first(600, 900), second(1500, 400);
    g->animateEarnedCoinWithAmout(200, first);
    EXPECT_TRUE(g->coinsPrefixSprite->isVisible());
    EXPECT_EQ(g->earnedCoinsLabel->getString(), "200");
    // The gains come at 0 s, 0.2 s and 0.35 s, all inside the life of the first pop-up.
    advanceSeconds(0.2f);
    g->animateEarnedCoinWithAmout(500, second);
    EXPECT_EQ(g->earnedCoinsLabel->getString(), "700");
    EXPECT_EQ(g->coinsPrefixSprite->getPosition(), first);
    advanceSeconds(0.15f);
    g->animateEarnedCoinWithAmout(100, second);
    EXPECT_EQ(g->earnedCoinsLabel->getString(), "800");
    // 0.45 s after it opened the pop-up is gone, back at scale 1.
    advanceSeconds(0.15f);
    // Only 0.15 s have passed since the third gain, so a later gain adds to the sum but does not
    // prolong the display.
    EXPECT_FALSE(g->coinsPrefixSprite->isVisible());
    EXPECT_FLOAT_EQ(g->coinsPrefixSprite->getScale(), 1.0f);
    // The next gain opens a new one where it happened.
    g->animateEarnedCoinWithAmout(500, second);
    EXPECT_TRUE(g->coinsPrefixSprite->isVisible());
    // The sum starts over: 500, not 800 + 500.
    EXPECT_EQ(g->earnedCoinsLabel->getString(), "500");
    EXPECT_EQ(g->coinsPrefixSprite->getPosition(), second);
}

TEST_F(ScoreRewardsTest, ChainPaysTheRewardOfItsClass) {
    // The counts sit on both edges of the classes. 2 hits are class 1, 3 to 5 are class 2, and
    // from 6 on a class spans five counts, so 36 and 40 both give class 9 and 11 · 9 = 99. From 46
    // on it is class 11 without an upper end.
    struct Case {
        int hits;
        int coins;  // 11 · class, 0 for a single hit, -1 for class 10 (two variants)
    } cases[] = {{1, 0},   {2, 11},  {3, 22},  {5, 22},  {6, 33},    {10, 33},   {11, 44}, {15, 44},
                 {16, 55}, {20, 55}, {21, 66}, {25, 66}, {26, 77},   {30, 77},   {31, 88}, {35, 88},
                 {36, 99}, {40, 99}, {41, -1}, {45, -1}, {46, 1111}, {200, 1111}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallRewards.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        // Seeds, makes the draw the game will make, then seeds again with the same value, so that
        // the game draws the same number. An even draw means the first variant, 110 coins, and an
        // odd one the second, 1010.
        srand48(c.hits);
        const int classTen = lrand48() % 2 == 0 ? 110 : 1010;
        srand48(c.hits);
        const int before = g->coinTotal;
        g->wallHitActive = true;
        g->wallHitCount = c.hits;
        // With no last wall there is nothing to destroy, so only the payment is tested.
        g->lastMagicWall = nullptr;
        driver().clearRecords();
        g->unhitWallCounter();
        EXPECT_EQ(g->coinTotal - before, c.coins < 0 ? classTen : c.coins);
        EXPECT_EQ(storedCoins(), g->coinTotal);
        // Closing a chain plays the sound once, and a paid reward plays it a second time.
        EXPECT_EQ(effectsPlayed("Magicwall.mp3").size(), c.hits >= 2 ? 2u : 1u);
        // The state must be back at its start, or the next hit would continue a chain that is
        // already paid.
        EXPECT_FALSE(g->wallHitActive);
        EXPECT_EQ(g->wallHitCount, 0);
        EXPECT_EQ(g->wallHitTimer, 0.0f);
    }
}

TEST_F(ScoreRewardsTest, VariantIsDrawnFromTheGamesRandomSeries) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallRewards.json");
    bool sawFirst = false, sawSecond = false;
    // The seeds have to produce both variants, which the check after the loop makes sure of;
    // otherwise one branch could go untested without notice.
    for (long seed = 1; seed <= 8; ++seed) {
        srand48(seed);
        // Turns the draw into variant 1 or 2, so an even number gives 1.
        const long v = lrand48() % 2 + 1;
        srand48(seed);
        const int before = g->coinTotal;
        g->wallHitActive = true;
        // Any count from 41 to 45 falls in class 10, the one with two variants.
        g->wallHitCount = 43;
        g->unhitWallCounter();
        EXPECT_EQ(g->coinTotal - before, v == 1 ? 110 : 1010) << "seed " << seed;
        (v == 1 ? sawFirst : sawSecond) = true;
    }
    EXPECT_TRUE(sawFirst && sawSecond);
}

TEST_F(ScoreRewardsTest, ChainOfRealHitsIsPaidWhenTwoSecondsPassWithoutAHit) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallRewards.json");
    const zen::Vec2 at(0.3f * kW, 0.75f * kH);
    zen::Sprite* wall = addWall(g, at);
    // Kept from before the payout, to ask afterwards whether the world still holds this body.
    b2Body* body = bodyOf(wall);
    const int coins = g->coinTotal;
    for (int i = 1; i <= 3; ++i) {
        // The two gaps add up to 3.2 s of step time, more than the 2 s limit, so the chain
        // survives only because a hit sets the timer back.
        if (i > 1) advanceSeconds(0.8f);  // 1.6 s of step time: the chain stays open
        hit(g, wall);
        EXPECT_EQ(g->wallHitCount, i);
        EXPECT_EQ(g->lastMagicWall, body);
        EXPECT_TRUE(g->wallHitActive);
    }
    EXPECT_EQ(effectsPlayed("IconSpawn.mp3").size(), 3u);
    // The hits sound at once but pay nothing until the chain closes.
    EXPECT_EQ(g->coinTotal, coins);
    // 2.0 s of step time after the last hit is one second of frames.
    advanceSeconds(0.95f);
    EXPECT_TRUE(g->wallHitActive);
    EXPECT_EQ(g->coinTotal, coins);
    // Up to 0.2 s more carries the timer past 2.0 s.
    runUntilPaid(g, 0.2f);
    ASSERT_FALSE(g->wallHitActive);
    // Three hits are class 2, so 22 coins.
    EXPECT_EQ(g->coinTotal, coins + 22);
    EXPECT_EQ(storedCoins(), coins + 22);
    EXPECT_EQ(g->earnedCoinsLabel->getString(), "22");
    // A chain's pop-up opens in the middle of the screen, not at the wall.
    EXPECT_EQ(g->coinsPrefixSprite->getPosition(), zen::Vec2(g->screenSize.width / 2, g->screenSize.height / 2));
    // The wall went up on the side that faces the middle of the screen.
    EXPECT_FALSE(onScrollLayer(g, wall));
    EXPECT_FALSE(inWorld(g, body));
    // The pointer has to go with the body, since Box2D frees a destroyed body.
    EXPECT_EQ(g->lastMagicWall, nullptr);
    const auto near = effectsFrom(g, "magic wall 1-1.plist");
    const auto far = effectsFrom(g, "magic wall 2-1.plist");
    ASSERT_EQ(near.size(), 1u);
    ASSERT_EQ(far.size(), 1u);
    // The wall stands at 0.3 of the width, left of the middle, so the blasts go right, 6 and 12
    // metres turned into points by kPtm.
    EXPECT_NEAR(near[0]->getPositionX(), at.x + 6 * kPtm, 0.5f);
    EXPECT_NEAR(far[0]->getPositionX(), at.x + 12 * kPtm, 0.5f);
    EXPECT_NEAR(near[0]->getPositionY(), at.y, 0.5f);
}

TEST_F(ScoreRewardsTest, BlastsGoOffTowardsTheMiddleOfTheScreen) {
    struct Case {
        float x;          // wall x, points
        float near, far;  // blast offsets along the wall, metres
    } cases[] = {{0.3f * kW, 6, 12}, {0.5f * kW, -6, 6}, {0.7f * kW, -6, -12}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        for (zen::Node* child : std::vector<zen::RefPtr<zen::Node>>(g->getChildren()))
            if (dynamic_cast<zen::ParticleSystem*>(child)) child->removeFromParent(true);
        zen::Sprite* wall = addWall(g, zen::Vec2(c.x, 0.75f * kH));
        hit(g, wall);
        g->unhitWallCounter();
        const auto near = effectsFrom(g, "magic wall 1-1.plist");
        const auto far = effectsFrom(g, "magic wall 2-1.plist");
        ASSERT_EQ(near.size(), 1u);
        ASSERT_EQ(far.size(), 1u);
        EXPECT_NEAR(near[0]->getPositionX(), c.x + c.near * kPtm, 0.5f);
        EXPECT_NEAR(far[0]->getPositionX(), c.x + c.far * kPtm, 0.5f);
    }
}

TEST_F(ScoreRewardsTest, HitTwoSecondsAfterThePreviousRestartsTheChain) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallRewards.json");
    zen::Sprite* wall = addWall(g, zen::Vec2(0.3f * kW, 0.75f * kH));
    const int coins = g->coinTotal;
    hit(g, wall);
    hit(g, wall);
    ASSERT_EQ(g->wallHitCount, 2);
    // Two frames of 0.5 s are four runs: exactly 2.0 s, and the chain is only closed past that.
    step(0.5f);
    step(0.5f);
    ASSERT_TRUE(g->wallHitActive);
    // At exactly 2.0 the two rules differ: a frame closes the chain only above this value, while a
    // hit at this value already counts as too late to continue it.
    ASSERT_FLOAT_EQ(g->wallHitTimer, 2.0f);
    hit(g, wall);
    EXPECT_EQ(g->wallHitCount, 1) << "the earlier hits are not paid";
    runUntilPaid(g);
    ASSERT_FALSE(g->wallHitActive);
    // The chain now holds one hit, which pays nothing. Had the first two been paid on the restart,
    // the total would be 11 higher.
    EXPECT_EQ(g->coinTotal, coins);
    EXPECT_FALSE(onScrollLayer(g, wall));
}

TEST_F(ScoreRewardsTest, FortySixthHitIsPaidOnTheNextFrameWithoutWaiting) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallRewards.json");
    zen::Sprite* wall = addWall(g, zen::Vec2(0.3f * kW, 0.75f * kH));
    const int coins = g->coinTotal, magnets = g->magnetCount, tezz = g->tezzCount, revivals = g->revivalCount;
    for (int i = 0; i < 45; ++i) hit(g, wall);
    step();
    ASSERT_TRUE(g->wallHitActive) << "45 hits keep the chain open";
    hit(g, wall);
    ASSERT_EQ(g->wallHitCount, 46);
    step();
    ASSERT_FALSE(g->wallHitActive);
    EXPECT_FALSE(onScrollLayer(g, wall));
    // Class 11: every kind, and nothing for the unknown one.
    EXPECT_EQ(g->coinTotal, coins + 1111);
    EXPECT_EQ(g->magnetCount, magnets + 3);
    EXPECT_EQ(g->tezzCount, tezz + 2);
    EXPECT_EQ(g->revivalCount, revivals + 1);
    EXPECT_EQ(storedCoins(), coins + 1111);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), magnets + 3);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), tezz + 2);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedRevivals"), revivals + 1);
    EXPECT_EQ(g->magnetCountLabel->getString(), std::to_string(magnets + 3));
    EXPECT_EQ(g->tezzCountLabel->getString(), std::to_string(tezz + 2));
    zen::Node* badge = g->magnetCountLabel->getParent();
    ASSERT_NE(badge, nullptr);
    EXPECT_GT(badge->getNumberOfRunningActions(), 0u) << "the badge pulses";
    // It swells a little and comes back to its size; the digits stay inside it.
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        most = std::max(most, badge->getScale());
        EXPECT_LE(g->magnetCountLabel->getBoundingBox().size.width, badge->getContentSize().width);
    }
    EXPECT_GT(most, 1.1f);
    EXPECT_LE(most, 1.31f);
    EXPECT_FLOAT_EQ(badge->getScale(), 1.0f);
}

TEST_F(ScoreRewardsTest, SingleHitDestroysTheWallAndPaysNothing) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    zen::Sprite* wall = addWall(g, zen::Vec2(0.6f * kW, 0.75f * kH));
    b2Body* body = bodyOf(wall);
    const int coins = g->coinTotal, magnets = g->magnetCount, tezz = g->tezzCount;
    hit(g, wall);
    // Leaves out the sounds of the hit itself, so the single "Magicwall.mp3" below is that of the
    // wall's destruction.
    driver().clearRecords();
    runUntilPaid(g);
    ASSERT_FALSE(g->wallHitActive);
    EXPECT_FALSE(onScrollLayer(g, wall));
    EXPECT_FALSE(inWorld(g, body));
    EXPECT_EQ(g->coinTotal, coins);
    EXPECT_EQ(g->magnetCount, magnets);
    EXPECT_EQ(g->tezzCount, tezz);
    EXPECT_EQ(effectsPlayed("Magicwall.mp3").size(), 1u);
}

TEST_F(ScoreRewardsTest, WallThatScrolledAwayStillPaysItsChain) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallRewards.json");
    zen::Sprite* wall = addWall(g, zen::Vec2(0.3f * kW, 0.75f * kH));
    const int coins = g->coinTotal;
    hit(g, wall);
    hit(g, wall);
    // Removed the way the course upkeep removes what scrolled below the screen.
    wall->retain();
    // The sprite was retained first because removal may drop its last reference, and the next line
    // still needs it to find its body.
    g->scrollLayer->removeChild(wall, true);
    g->destroyBody(bodyOf(wall));
    wall->release();
    // Destroying the body must also clear this pointer, or the payout would reach for a freed
    // body.
    ASSERT_EQ(g->lastMagicWall, nullptr);
    runUntilPaid(g);
    ASSERT_FALSE(g->wallHitActive);
    // Two hits are class 1, 11 coins: the count outlives the wall.
    EXPECT_EQ(g->coinTotal, coins + 11);
    // With the wall gone there is no place for a blast, so none is made.
    EXPECT_TRUE(effectsFrom(g, "magic wall 1-1.plist").empty());
    EXPECT_TRUE(effectsFrom(g, "magic wall 2-1.plist").empty());
}

TEST_F(ScoreRewardsTest, StockBadgesShow999PlusFromAThousand) {
    struct Case {
        const char* type;
        int before, gain;
        const char* shown;
    } cases[] = {{"Magnet", 998, 1, "999"},
                 {"Magnet", 999, 1, "999+"},
                 {"Ironman", 999, 1, "999+"},
                 {"Ironman", 990, 20, "999+"},
                 {"Magnet", 5000, 3, "999+"}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.before));
        const bool magnet = std::string(c.type) == "Magnet";
        auto doc = std::make_unique<rapidjson::Document>();
        const std::string json = std::string(R"({"HitCondition1_Count":1,"HitCondition1_1_Count":1,)") +
                                 R"("HitCondition1_1_1_Type":")" + c.type + R"(","HitCondition1_1_1_Value":)" +
                                 std::to_string(c.gain) + "}";
        doc->Parse(json.c_str());
        g->magicWallDoc = std::move(doc);
        store().setIntegerForKey(magnet ? "TotalEarnedMagnets" : "TotalEarnedTezz", c.before);
        g->wallHitActive = true;
        g->wallHitCount = 2;
        g->unhitWallCounter();
        zen::Label* badge = magnet ? g->magnetCountLabel : g->tezzCountLabel;
        EXPECT_EQ(badge->getString(), c.shown);
        EXPECT_EQ(store().getIntegerForKey(magnet ? "TotalEarnedMagnets" : "TotalEarnedTezz"), c.before + c.gain);
    }
}

TEST_F(ScoreRewardsTest, MalformedRewardTablePaysNothingForItsBadEntries) {
    // The hit counts are the lowest of classes 1 to 9, so each row reads another entry of the
    // file: 2 is class 1, 3 is class 2, 6 is class 3, and so on up to 36 for class 9.
    struct Case {
        int hits;
        int coins, magnets, revivals;
        bool logsMissingClass;
    } cases[] = {
        {2, 0, 0, 0, true},    // no class count
        {3, 0, 0, 0, true},    // class count 0
        {6, 0, 0, 0, true},    // class count that is not an integer
        {11, 0, 2, 0, false},  // unknown, misspelt, non-integer and negative items around one good one
        {16, 0, 0, 0, false},  // items missing
        {21, 0, 0, 0, true},   // negative class count
        {26, 0, 0, 0, false},  // a type that is not a string
        {31, 0, 0, 0, false},  // negative item count
        {36, 0, 0, 0, true},   // a class the file does not mention
    };
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    useTable(g, "MagicWallMalformed.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        // Taken per case, since the magnets gained with 11 hits remain in the stock for the later
        // rows.
        const int coins = g->coinTotal, magnets = g->magnetCount, revivals = g->revivalCount, tezz = g->tezzCount;
        driver().clearRecords();
        g->wallHitActive = true;
        g->wallHitCount = c.hits;
        g->unhitWallCounter();
        EXPECT_EQ(g->coinTotal - coins, c.coins);
        EXPECT_EQ(g->magnetCount - magnets, c.magnets);
        EXPECT_EQ(g->revivalCount - revivals, c.revivals);
        EXPECT_EQ(g->tezzCount, tezz);
        EXPECT_EQ(storedCoins(), g->coinTotal);
        // The message is tied to a class count that cannot be used. Bad items inside a usable
        // class are skipped without it, so the good one among them still pays.
        EXPECT_EQ(driver().logged("no reward"), c.logsMissingClass);
        EXPECT_FALSE(g->wallHitActive);
        EXPECT_EQ(g->wallHitCount, 0);
    }
}

TEST_F(ScoreRewardsTest, UnreadableRewardFileIsLoggedAndPaysNothing) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // Cleared once before the loop and not inside it, because both file names are looked for in
    // the log at the end.
    driver().clearRecords();
    for (const char* file : {"MagicWallBroken.json", "no-such-file.json"}) {
        SCOPED_TRACE(file);
        useTable(g, file);
        const int coins = g->coinTotal;
        // The lowest and the highest paying class, so neither end of the range may trip over a
        // table that could not be read.
        for (int hits : {2, 46}) {
            g->wallHitActive = true;
            g->wallHitCount = hits;
            g->unhitWallCounter();
        }
        EXPECT_EQ(g->coinTotal, coins);
    }
    EXPECT_TRUE(driver().logged("MagicWallBroken.json"));
    EXPECT_TRUE(driver().logged("no-such-file.json"));
}

// A headless run of the game: coins in the ball's way are collected by the game's own frame steps
// while the player steers, and the stored balance grows by exactly what was collected.
TEST_F(ScoreRewardsTest, ScriptedRunStoresExactlyTheCoinsCollected) {
    // Uses startGame directly, because start() would take the ball out of play and this run needs
    // it to fall.
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    const int startStored = storedCoins();
    ASSERT_EQ(startStored, g->coinTotal);
    const float x = g->ballSprite->getPositionX(), top = g->ballSprite->getPositionY();
    // Height of the board's upper edge, taken as its position plus half its height; the ball's
    // fall ends about there.
    const float rest = g->boardSprite->getPositionY() + g->boardSprite->getBoundingBox().size.height / 2;
    struct Placed {
        zen::Sprite* item;
        int coins;
    };
    std::vector<Placed> items;
    // Two in the ball's fall onto the board, two more beside it, one out of reach.
    const float gap = (top - rest) / 3;
    // The fall is cut in three, with an item at one third and one at two thirds. For a fall of 900
    // points they hang 300 and 600 below the ball's start.
    items.push_back({addItem(g, "bag.png", "bag", zen::Vec2(x, top - gap)), 200});
    items.push_back({addItem(g, "suitcase.png", "suitcase", zen::Vec2(x, top - 2 * gap)), 500});
    items.push_back({addItem(g, "bag.png", "bag", zen::Vec2(x + 500, top)), 200});
    items.push_back({addItem(g, "suitcase.png", "suitcase", zen::Vec2(x - 500, top)), 500});
    // Must stay the last entry, because the final check finds the bag out of reach as
    // items.back().
    items.push_back({addItem(g, "bag.png", "bag", zen::Vec2(0.9f * kW, 0.95f * kH)), 200});
    driver().clearRecords();

    advanceSeconds(1.0f);
    holdRight();
    advanceSeconds(0.4f);
    releaseRight();
    advanceSeconds(1.0f);
    holdLeft();
    advanceSeconds(0.8f);
    releaseLeft();
    advanceSeconds(1.5f);

    int collected = 0, coins = 0;
    bool bag = false, suitcase = false;
    for (const Placed& p : items) {
        // Leaving the scroll layer is taken as collected. An item removed for another reason would
        // raise this count without a sound, and the comparison with "IconSpawn.mp3" would catch
        // it.
        if (onScrollLayer(g, p.item)) continue;  // still on the course
        ++collected;
        coins += p.coins;
        (p.coins == 200 ? bag : suitcase) = true;
    }
    // Guards against a run that touches nothing, where the sums below would agree at zero and
    // prove little.
    ASSERT_TRUE(bag && suitcase) << "the run was meant to collect at least one of each";
    EXPECT_EQ(static_cast<int>(effectsPlayed("IconSpawn.mp3").size()), collected);
    EXPECT_EQ(storedCoins(), startStored + coins);
    EXPECT_EQ(g->coinTotal, startStored + coins);
    // Counts this run only, so it equals the collected sum without the balance the game started
    // with.
    EXPECT_EQ(g->earnedCoins, coins);
    EXPECT_TRUE(onScrollLayer(g, items.back().item)) << "the bag out of reach stays";
}

}  // namespace

// A ball jammed on a magic wall meets it on almost every step: the chime sounds for the first
// touch and then at most four times a second, however many hits the wall counts.
TEST_F(ScoreRewardsTest, AJammedBallChimesOnceAndRealHitsAtMostFourTimesASecond) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    zen::Sprite* wall = addWall(g, zen::Vec2(0.3f * kW, 0.7f * kH));
    auto chimes = [&] { return effectsPlayed("IconSpawn.mp3").size(); };
    const zen::Vec2 at(wall->getParent()->convertToWorldSpace(wall->getPosition()));
    g->ballBody->SetType(b2_dynamicBody);
    auto touch = [&] { ballTo(g, at); };
    auto off = [&] {  // just off the wall, no time passing
        g->ballBody->SetTransform(b2Vec2(4, 1400 / kPtm), 0);
        updateContacts(g);
    };
    const float stepTime = 1.0f / 120;  // two frame steps in a 1/60 s frame
    for (int i = 0; i < 72; ++i) {      // 0.6 s of a touch that ends and begins on every step
        touch();
        g->contactSoundClock += stepTime;
        off();
        g->contactSoundClock += stepTime;
    }
    EXPECT_EQ(chimes(), 1u);
    // Hits with real gaps between them, ten a second for two seconds: about four a second heard.
    for (int i = 0; i < 20; ++i) {
        g->contactSoundClock += 0.25f;  // step time: 0.125 s on the clock
        touch();
        off();
    }
    EXPECT_GE(chimes(), 1u + 7u);
    EXPECT_LE(chimes(), 1u + 10u);
}
