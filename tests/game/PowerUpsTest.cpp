// The magnet and speed-boost buttons and powerUp: stock is spent once per start and stored, the
// badges follow the stock, a boost cancels a holding magnet and carries the ball itself, a second
// boost request while one runs is dropped, the tutorial accepts each button in its own step only,
// and boards 10 and 11 keep exactly one booster through a boost.
#include <gtest/gtest.h>

#include <string>

#include "ContactRulesSupport.h"
#include "GameplayFixture.h"

namespace {

using gameplay::GameplayFixture;
using namespace rewards_test;

// Drives the real game scene through its two power-up buttons and compares what the scene, the
// badges and the settings store say afterwards. start() seeds the store, launches the game and
// empties the course, so stray items cannot change the stock under test. A magnet press acts at
// once, but a boost press only raises powerUpRequested; the boost board appears in the next
// step(), which is why step() stands between a press and any check of the board's name. That name,
// "powerup" or "board", tells the tests which phase they are in.
class PowerUpsTest : public GameplayFixture {
protected:
    // The stock has to be in the store before the scene launches, because the scene takes its
    // counters from there; hence the beforeLaunch hook. Callers check booted() before testing the
    // result for null, so that a machine without a GL context reports a skip and not a failure.
    // Clearing the records last makes later sound counts start from zero.
    HelloWorld* start(int magnets, int tezz, int board = 1) {
        gameplay::GameOptions o;
        o.beforeLaunch = [magnets, tezz, board] {
            auto& s = zen::SettingsStore::instance();
            s.setIntegerForKey("FirstLaunch", 1);  // no first-launch grants over these
            s.setIntegerForKey("TotalEarnedMagnets", magnets);
            s.setIntegerForKey("TotalEarnedTezz", tezz);
            s.setIntegerForKey("SelectedBoard", board);
            s.setIntegerForKey("Board_" + std::to_string(board), 1);
        };
        HelloWorld* g = startGame(o);
        if (!g) return nullptr;
        clearCourse(g);
        driver().clearRecords();
        return g;
    }
    // Counts every joint in the Box2D world, whoever owns it, so a weld left behind shows up even
    // when the scene no longer points to it.
    static int jointCount(HelloWorld* g) {
        int n = 0;
        for (b2Joint* j = g->world->GetJointList(); j; j = j->GetNext()) ++n;
        return n;
    }
    /// Dynamic bodies besides the ball and the board: the booster of boards 10 and 11.
    static int boosterBodies(HelloWorld* g) {
        // Each body adds 0 or 1, the value of the whole condition. The ball and board are excluded
        // by the scene's current pointers, so the count stays right after the board body has been
        // replaced.
        int n = 0;
        for (b2Body* b = g->world->GetBodyList(); b; b = b->GetNext())
            n += b->GetType() == b2_dynamicBody && b != g->ballBody && b != g->boardBody;
        return n;
    }
    /// Frames until the boost is over (10 s of step time), with a little to spare.
    void runBoostToItsEnd(HelloWorld* g) {
        // Step time runs at twice frame time, so 10 s of boost take about 300 frames of 1/60 s.
        // The cap of 400 keeps a boost that never ends from hanging the test; callers then assert
        // the name "board" to catch that case.
        for (int i = 0; i < 400 && g->boardSprite->getName() == "powerup"; ++i) step();
    }
    // Both buttons share this sound, so the count covers magnets and boosts together since the
    // records were last cleared.
    size_t activationSounds() const { return effectsPlayed("manually power activate in game play.mp3").size(); }
};

// The stock is spent from what the store holds now: magnets bought meanwhile (another scene) stay.
TEST_F(PowerUpsTest, UsingAPowerUpSpendsFromTheStoreNotFromTheScenesCopy) {
    HelloWorld* g = start(3, 2);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    store().setIntegerForKey("TotalEarnedMagnets", 8);  // five bought after this game began
    store().setIntegerForKey("TotalEarnedTezz", 0);     // and the boosts spent elsewhere
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    // 8 - 1 = 7. Spending from the scene's own copy of 3 would have stored 2 and lost the five
    // bought meanwhile.
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 7);
    EXPECT_EQ(g->magnetCountLabel->getString(), "7");
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 0);  // none left to spend: no boost
    EXPECT_FALSE(g->powerUpRequested);
    // The scene began with 2 boosts, so even a refused press must bring the badge in line with the
    // store.
    EXPECT_EQ(g->tezzCountLabel->getString(), "0");
}

TEST_F(PowerUpsTest, MagnetButtonSpendsTheLastMagnetOnceAndStoresIt) {
    HelloWorld* g = start(1, 0);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->magnetCountLabel->getString(), "1");
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    EXPECT_TRUE(g->magnetActive);
    EXPECT_EQ(g->magnetCount, 0);
    EXPECT_EQ(g->magnetCountLabel->getString(), "0");
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 0);
    EXPECT_EQ(activationSounds(), 1u);
    EXPECT_GT(g->magnetButton->getNumberOfRunningActions(), 0u) << "the button pulses while the magnet runs";
    // Pressed again: the magnet runs, and the stock is empty anyway.
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    EXPECT_TRUE(g->magnetActive);
    // Switched off, an empty stock still refuses.
    g->magnet();
    // The magnet has to be off here, otherwise the next press could be refused for the running
    // magnet and would prove nothing about the empty stock.
    ASSERT_FALSE(g->magnetActive);
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    EXPECT_FALSE(g->magnetActive);
    EXPECT_EQ(g->magnetCount, 0);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 0);
    EXPECT_EQ(activationSounds(), 1u);
}

TEST_F(PowerUpsTest, BoostButtonSpendsTheLastBoostOnceAndStoresIt) {
    HelloWorld* g = start(0, 1);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_TRUE(g->powerUpRequested);
    EXPECT_EQ(g->tezzCount, 0);
    EXPECT_EQ(g->tezzCountLabel->getString(), "0");
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 0);
    EXPECT_EQ(activationSounds(), 1u);
    step();
    ASSERT_EQ(g->boardSprite->getName(), "powerup");
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    runBoostToItsEnd(g);
    ASSERT_EQ(g->boardSprite->getName(), "board");
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_FALSE(g->powerUpRequested);
    // A request wrongly accepted with no stock would turn into a boost in this frame.
    step();
    EXPECT_EQ(g->boardSprite->getName(), "board");
    EXPECT_EQ(g->tezzCount, 0);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 0);
    EXPECT_EQ(activationSounds(), 1u);
}

// A stock of 1000 is the first that a badge shows as "999+", so one use must drop the plus sign as
// well as the count.
TEST_F(PowerUpsTest, AThousandInStockShows999AfterOneUse) {
    HelloWorld* g = start(1000, 1000);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_EQ(g->magnetCountLabel->getString(), "999");
    EXPECT_EQ(g->tezzCountLabel->getString(), "999");
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), 999);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 999);
}

TEST_F(PowerUpsTest, BoostButtonTwiceBeforeTheBoostStartsSpendsOnlyOne) {
    HelloWorld* g = start(0, 3);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    // No frame has passed, so this press meets a pending request and not a running boost. Only one
    // is spent: 3 - 1 = 2.
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_EQ(g->tezzCount, 2);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), 2);
    EXPECT_EQ(activationSounds(), 1u);
    step();
    EXPECT_EQ(g->boardSprite->getName(), "powerup");
}

TEST_F(PowerUpsTest, BoostWhileTheMagnetHoldsTheBallEndsTheMagnetAndCarriesTheBall) {
    HelloWorld* g = start(2, 2);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    g->createJoint(false);  // the magnet caught the ball
    ASSERT_NE(g->ballBoardJoint, nullptr);
    ASSERT_TRUE(g->magnetActive);
    ASSERT_EQ(jointCount(g), 1);
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    step();
    ASSERT_EQ(g->boardSprite->getName(), "powerup");
    EXPECT_FALSE(g->magnetActive);
    ASSERT_NE(g->ballBoardJoint, nullptr);
    EXPECT_EQ(jointCount(g), 1) << "the magnet's weld is gone, the boost weld holds the ball";
    EXPECT_EQ(g->ballBoardJoint->GetBodyA(), g->boardBody);
    EXPECT_EQ(g->ballBoardJoint->GetBodyB(), g->ballBody);
    // The cast is unchecked and relies on the boost joint being a weld. The weld makes both
    // anchors coincide, so with neither body turned the ball's origin sits 5.4 + 2.0 = 7.4 m above
    // the board's.
    auto* weld = static_cast<b2WeldJoint*>(g->ballBoardJoint);
    EXPECT_FLOAT_EQ(weld->GetLocalAnchorA().x, -1.0f);
    EXPECT_FLOAT_EQ(weld->GetLocalAnchorA().y, 5.4f);
    EXPECT_FLOAT_EQ(weld->GetLocalAnchorB().y, -2.0f);
    // The magnet button no longer claims a running magnet.
    EXPECT_EQ(g->magnetButton->getNumberOfRunningActions(), 0u);
    // Stopping a pulse halfway would leave the button at an in-between size, so the scale must be
    // put back too.
    EXPECT_FLOAT_EQ(g->magnetButton->getScale(), 1.0f);
    // And it can be used again during the boost.
    EXPECT_EQ(g->magnetCount, 1);
}

TEST_F(PowerUpsTest, BoostRequestWhileABoostRunsIsDropped) {
    HelloWorld* g = start(0, 2);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    step();
    ASSERT_EQ(g->boardSprite->getName(), "powerup");
    advanceSeconds(1.0f);
    const float timer = g->tezzTimer;
    b2Body* board = g->boardBody;
    b2Joint* weld = g->ballBoardJoint;
    // One second of frames is about 2 s of step time; the bound leaves room for the frame that
    // started the boost.
    ASSERT_GT(timer, 1.5f);
    // A power-up pickup on the way, and the button: neither restarts the boost.
    g->powerUpRequested = true;
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_EQ(g->tezzCount, 1);
    step();
    // The request must be cleared and not just ignored, or it would start a second boost as soon
    // as this one ended.
    EXPECT_FALSE(g->powerUpRequested);
    EXPECT_EQ(g->boardSprite->getName(), "powerup");
    // Unchanged pointers for board and weld show that nothing was rebuilt, and a timer still
    // counting up shows that it was not reset.
    EXPECT_EQ(g->boardBody, board);
    EXPECT_EQ(g->ballBoardJoint, weld);
    EXPECT_GT(g->tezzTimer, timer);
}

TEST_F(PowerUpsTest, TutorialAcceptsTheMagnetOnlyInStepFourAndTheBoostOnlyInStepFive) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->tutorialActive);
    for (int s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        // Each round sets the step and all flags and counts afresh, so an accepted press in one
        // step cannot affect the next. No frame is stepped inside the loop, so an accepted boost
        // stays visible as a request.
        g->instructionStep = s;
        g->magnetActive = false;
        g->powerUpRequested = false;
        g->playEnabled = false;
        g->magnetCount = 3;
        g->tezzCount = 2;
        ASSERT_TRUE(driver().pressButton("magnetButton"));
        EXPECT_EQ(g->magnetActive, s == 4);
        EXPECT_EQ(g->magnetCount, s == 4 ? 2 : 3);
        EXPECT_EQ(g->playEnabled, s == 4);
        // Reset so that the boost check below sees only what its own press did to playEnabled.
        g->playEnabled = false;
        g->magnetActive = false;
        ASSERT_TRUE(driver().pressButton("tezzButton"));
        EXPECT_EQ(g->powerUpRequested, s == 5);
        EXPECT_EQ(g->tezzCount, s == 5 ? 1 : 2);
        EXPECT_EQ(g->playEnabled, s == 5);
        if (s == 4 || s == 5) {
            // A hint sprite that is null counts as hidden, as does one that exists but is
            // invisible.
            EXPECT_FALSE(g->instructionBalloonSprite && g->instructionBalloonSprite->isVisible());
            EXPECT_FALSE(g->instructionTezzSprite && g->instructionTezzSprite->isVisible());
        }
    }
    g->powerUpRequested = false;
}

class PowerUpsBoosterTest : public PowerUpsTest {
protected:
    // A skip or a failed ASSERT returns from this helper only, so a test should do nothing after
    // calling it.
    void boostAndBack(int board) {
        HelloWorld* g = start(0, 1, board);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(boosterBodies(g), 1);
        ASSERT_NE(g->gearJoint, nullptr);
        ASSERT_TRUE(driver().pressButton("tezzButton"));
        step();
        ASSERT_EQ(g->boardSprite->getName(), "powerup");
        EXPECT_EQ(boosterBodies(g), 0) << "the boost board has no booster";
        // The booster's body and joint leave the world with the old board, so the scene's pointers
        // must be null and not left dangling.
        EXPECT_EQ(g->gearBody, nullptr);
        EXPECT_EQ(g->gearSprite, nullptr);
        EXPECT_EQ(g->gearJoint, nullptr);
        EXPECT_EQ(jointCount(g), 1);
        runBoostToItsEnd(g);
        ASSERT_EQ(g->boardSprite->getName(), "board");
        EXPECT_EQ(boosterBodies(g), 1);
        ASSERT_NE(g->gearJoint, nullptr);
        // The hinge must join the board body that came back after the boost to the new booster
        // body.
        EXPECT_EQ(g->gearJoint->GetBodyA(), g->boardBody);
        EXPECT_EQ(g->gearJoint->GetBodyB(), g->gearBody);
        ASSERT_NE(g->gearSprite, nullptr);
        EXPECT_EQ(g->gearSprite->getParent(), g);
        EXPECT_EQ(jointCount(g), 1) << "only the booster hinge; the boost weld went with the boost board";
    }
};

TEST_F(PowerUpsBoosterTest, BoardTenKeepsExactlyOneBoosterThroughABoost) {
    boostAndBack(10);
}
TEST_F(PowerUpsBoosterTest, BoardElevenKeepsExactlyOneBoosterThroughABoost) {
    boostAndBack(11);
}

}  // namespace
