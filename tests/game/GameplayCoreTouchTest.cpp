// Touch steering: the two halves and the centre line, sliding across the middle, coasting after a
// release, the exhaust loop per board, and taps on the heads-up display buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameplayFixture.h"
#include "engine/action/Action.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"

namespace {

using gameplay::GameplayFixture;

// Steers with touches at design-space points and reads the outcome from the marker node names, the
// tagged actions on the scroll layer and the recorded audio calls. Each test starts from
// quietGame(), so no course item or falling ball disturbs the board. The checks follow a touch
// directly, without a step, because the game reacts inside the touch call. Tests of coasting first
// call climb(), which returns with both fingers still down, and then release or slide one of them.
class GameplayCoreTouchTest : public GameplayFixture {
protected:
    HelloWorld* quietGame(gameplay::GameOptions o = {}) {
        HelloWorld* g = startGame(std::move(o));
        // Passes the null on before the helpers below dereference it; the caller then tells a skip
        // from a failure with booted().
        if (!g) return nullptr;
        clearCourse(g);
        parkBall(g);
        return g;
    }
    // Duration of the repeating move tagged 1, which runs while a thruster fires. It returns -1
    // when there is no such action or it has another type, a value no real duration can match.
    static float thrustMoveSeconds(HelloWorld* g) {
        auto* move = dynamic_cast<zen::RepeatForever*>(g->scrollLayer->getActionByTag(1));
        return move ? move->getInnerAction()->getDuration() : -1;
    }
    // Duration of the whole coasting sequence, tagged 777, or -1 when the board is not coasting.
    static float coastingSeconds(HelloWorld* g) {
        auto* seq = dynamic_cast<zen::FiniteTimeAction*>(g->scrollLayer->getActionByTag(777));
        return seq ? seq->getDuration() : -1;
    }
    /// Looping effects started since the last clearRecords().
    std::vector<zen::AudioCall> loopsStarted() {
        std::vector<zen::AudioCall> out;
        for (const zen::AudioCall& c : driver().audioCalls("playEffect"))
            if (c.loop) out.push_back(c);
        return out;
    }
    /// Holds both halves until the speed level has risen.
    void climb(HelloWorld* g) {
        holdBoth();
        // The limit of 200 frames, about 3.3 s, makes a game that never speeds up fail on the
        // assert instead of looping forever.
        for (int i = 0; i < 200 && g->scrollSpeedLevel < 2; ++i) step();
        ASSERT_GE(g->scrollSpeedLevel, 2);
    }
};

TEST_F(GameplayCoreTouchTest, EachHalfFiresItsThrusterAndTheCentreLineOnlyRecordsY) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    holdLeft();
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftActive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    EXPECT_FLOAT_EQ(thrustMoveSeconds(g), 0.9f);
    holdRight();
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightActive");
    // The left finger is still down, so this is the two-thruster move: 0.21 s in place of the 0.9
    // s for one.
    EXPECT_FLOAT_EQ(thrustMoveSeconds(g), 0.21f);
    releaseBoth();
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");

    // Finger 20 is neither steering finger, and x = 1024 belongs to neither half. The touch only
    // stores its height, 333, as the start of a possible pause swipe.
    driver().touchDown(20, centrePoint(333));
    EXPECT_FLOAT_EQ(g->pauseSwipeStartY, 333);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    EXPECT_EQ(g->scrollLayer->getActionByTag(1), nullptr);
    driver().touchUp(20, centrePoint(333));
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_FALSE(g->inputLocked);
}

TEST_F(GameplayCoreTouchTest, SwipingUpFromTheCentreLineMoreThan400PointsPauses) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    driver().touchDown(20, centrePoint(300));
    // The swipe is measured from the stored start: 700 - 300 = 400 is not more than 400, while 701
    // gives 401 and pauses.
    driver().touchMove(20, zen::Vec2(kW / 2, 700));  // 400: not yet
    EXPECT_FALSE(g->inputLocked);
    driver().touchMove(20, zen::Vec2(kW / 2, 701));
    EXPECT_TRUE(g->inputLocked);
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
    driver().touchUp(20, zen::Vec2(kW / 2, 701));
}

TEST_F(GameplayCoreTouchTest, SlidingAcrossTheMiddleReleasesThatSideOnly) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // Alone: the left side goes idle, the right side is not started.
    holdLeft();
    driver().touchMove(kLeftFinger, rightPoint());
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    driver().touchUp(kLeftFinger, rightPoint());  // ends on the right: releases the right side
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");

    // With the right side firing, it keeps firing and its single-thrust move restarts.
    holdBoth();
    driver().touchMove(kLeftFinger, zen::Vec2(kW / 2, 0.5f * kH));  // the centre line counts as across
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightActive");
    // Back from the pair's 0.21 s to the single-thruster time, though no finger was lifted.
    EXPECT_FLOAT_EQ(thrustMoveSeconds(g), 0.9f);
}

TEST_F(GameplayCoreTouchTest, ReleasingOneSideAtSpeedCoastsAndKeepsASingleThrustMove) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    climb(g);
    releaseRight();
    // Coasting needs the raised speed level from climb(). Three moves of 0.15 s make 0.45 s.
    EXPECT_FLOAT_EQ(coastingSeconds(g), 3 * 0.15f);  // touches ended: three moves
    EXPECT_FLOAT_EQ(thrustMoveSeconds(g), 0.9f);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftActive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    // The last release while coasting leaves the scroll actions alone.
    const size_t actions = g->scrollLayer->getNumberOfRunningActions();
    releaseLeft();
    EXPECT_EQ(g->scrollLayer->getNumberOfRunningActions(), actions);
    EXPECT_NE(g->scrollLayer->getActionByTag(777), nullptr);
}

TEST_F(GameplayCoreTouchTest, ASlideAcrossAtSpeedCoastsLonger) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    climb(g);
    driver().touchMove(kRightFinger, leftPoint());
    // The right finger crossed over but is still down, so the game uses ten moves, 1.5 s, instead
    // of the 0.45 s after a lift.
    EXPECT_FLOAT_EQ(coastingSeconds(g), 10 * 0.15f);
    EXPECT_FLOAT_EQ(thrustMoveSeconds(g), 0.9f);
}

TEST_F(GameplayCoreTouchTest, ExhaustLoopFollowsTheBoardAndWhichFingerCompletesThePair) {
    struct Case {
        int board;
        bool leftLast;         // the left finger completes the pair
        const char* pairFile;  // null: no sound change at all
        float pairGain;
        const char* singleFile;  // after the last finger is lifted again
        float singleGain;
    };
    const Case cases[] = {
        {8, true, "HawkBoost.mp3", 1.0f, "HawkNormal.mp3", 1.0f},
        {8, false, "HawkNormal.mp3", 1.0f, "HawkNormal.mp3", 1.0f},
        {1, true, "ExhaustNormal.mp3", 0.25f, "ExhaustNormal.mp3", 0.15f},
        {4, false, "ExhaustNormal.mp3", 0.25f, "ExhaustNormal.mp3", 0.15f},
        {7, true, nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "board " << c.board << (c.leftLast ? " left last" : " right last"));
        gameplay::GameOptions o;
        const int board = c.board;
        o.beforeLaunch = [board] {
            zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", board);
            zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(board), 1);
        };
        HelloWorld* g = quietGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        const unsigned rest = HelloWorld::currentTrackID;
        driver().clearRecords();
        c.leftLast ? holdRight() : holdLeft();
        EXPECT_TRUE(loopsStarted().empty());  // one thruster alone changes nothing
        c.leftLast ? holdLeft() : holdRight();
        if (!c.pairFile) {
            c.leftLast ? releaseLeft() : releaseRight();
            EXPECT_TRUE(loopsStarted().empty());
            EXPECT_TRUE(driver().audioCalls("stopEffect").empty());
            TearDown();
            continue;
        }
        ASSERT_EQ(loopsStarted().size(), 1u);
        EXPECT_EQ(loopsStarted()[0].file, c.pairFile);
        EXPECT_FLOAT_EQ(loopsStarted()[0].gain, c.pairGain);
        ASSERT_FALSE(driver().audioCalls("stopEffect").empty());
        EXPECT_EQ(driver().audioCalls("stopEffect")[0].id, rest);  // the old loop stops first
        EXPECT_EQ(HelloWorld::currentTrackID, loopsStarted()[0].id);
        c.leftLast ? releaseLeft() : releaseRight();
        ASSERT_EQ(loopsStarted().size(), 2u);
        EXPECT_EQ(loopsStarted()[1].file, c.singleFile);
        EXPECT_FLOAT_EQ(loopsStarted()[1].gain, c.singleGain);
        TearDown();
    }
}

TEST_F(GameplayCoreTouchTest, TappingAHudButtonFiresNoThruster) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    for (const char* button : {"magnetButton", "tezzButton", "powerupsPanel"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(driver().pressButton(button));
        EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
        EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
        // The markers could look idle while a move still ran, so the scroll action is checked as
        // well.
        EXPECT_EQ(g->scrollLayer->getActionByTag(1), nullptr);
        step();
    }
    // A finger already holding the left half keeps it firing while another taps pause.
    holdLeft();
    ASSERT_TRUE(driver().pressButton("pause"));
    EXPECT_TRUE(g->inputLocked);
    // The tap on pause neither releases the left side nor counts as a touch on the right one.
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftActive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
}

TEST_F(GameplayCoreTouchTest, TouchToContinueTakesOneTouchThatSteersNothing) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->score = 41.6f;
    g->messageLabel->setString("Touch to Continue");
    // Play is not locked here, so this touch is used up by clearing the message and the left
    // thruster stays idle.
    holdLeft();
    EXPECT_EQ(g->messageLabel->getString(), "");
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    releaseLeft();
    // While locked (paused) the touch leaves the message.
    g->messageLabel->setString("Touch to Continue");
    // Must be set before the touch: the lock is what keeps the message up this time.
    g->inputLocked = true;
    holdRight();
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
}

}  // namespace

// A side held through "Go" (a key, a pad shoulder or a finger already down) fires as soon as
// touches open, without being let go and pressed again.
TEST_F(GameplayCoreTouchTest, ASideHeldThroughGoStartsThrustingWhenTouchesOpen) {
    struct Case {
        const char* name;
        std::function<void(zen::test::AppDriver&)> hold;
        bool right;
    };
    const Case cases[] = {
        {"key", [](zen::test::AppDriver& d) { d.keyDown(zen::KeyCode::Right); }, true},
        {"pad",
         [](zen::test::AppDriver&) {
             zen::Director::getInstance()->getOpenGLView()->getInputRouter()->padButton(zen::PadButton::LeftShoulder,
                                                                                        true);
         },
         false},
        {"finger", [](zen::test::AppDriver& d) { d.touchDown(7, leftPoint()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameplay::GameOptions o;
        o.stopInIntro = true;
        HelloWorld* g = startGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->inputLocked);
        c.hold(driver());
        for (int i = 0; i < 120 && g->inputLocked; ++i) step();
        ASSERT_FALSE(g->inputLocked);
        step();
        EXPECT_EQ(c.right ? g->rightDeactiveNode->getName() : g->leftDeactiveNode->getName(),
                  c.right ? "rightActive" : "leftActive");
        TearDown();
    }
}

// A side still held through a revival (which sets both sides idle) steers again as soon as its
// "Touch to Continue" is answered by a tap elsewhere; the tap itself steers nothing.
TEST_F(GameplayCoreTouchTest, ASideHeldThroughARevivalSteersOnceTheGameGoesOn) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    driver().keyDown(zen::KeyCode::Right);
    step();
    ASSERT_EQ(g->rightDeactiveNode->getName(), "rightActive");
    g->lives = 1;
    g->decreaseLife();
    g->revive();
    ASSERT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    ASSERT_EQ(g->messageLabel->getString(), "Touch to Continue");
    driver().tap(centrePoint(), 5);
    step();
    EXPECT_EQ(g->messageLabel->getString(), "");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightActive");
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    driver().keyUp(zen::KeyCode::Right);
}
