// The first game's tutorial: lesson stock, the half each early step accepts, a finger lifted too
// soon, and the touch of the last step that starts a real game.
#include <gtest/gtest.h>

#include "AnimatedLetterLabel.h"
#include "GameplayFixture.h"

namespace {

using gameplay::GameplayFixture;

// Boots a first game and walks through its tutorial by touch. Each lesson holds play with
// playEnabled off until the expected half is touched; after a long enough hold the game moves
// instructionStep on and holds play again. Tests that need a lesson on screen first advance 2.5 s,
// because startTutorial() returns before the first instruction appears. The last step's touch goes
// through the same restart as a retry, so the next game is found only after a step.
class GameplayCoreTutorialTest : public GameplayFixture {};

TEST_F(GameplayCoreTutorialTest, LessonStockIsToppedUpToThreeMagnetsAndTwoBoosts) {
    struct Case {
        int magnets, boosts;
        int wantMagnets, wantBoosts;
    };
    // Stock is raised to the minimum but never cut: 1 magnet becomes 3 while 5 stay 5, and 0
    // boosts become 2 while 9 stay 9.
    for (const Case c : {Case{1, 0, 3, 2}, Case{5, 0, 5, 2}, Case{0, 9, 3, 9}}) {
        SCOPED_TRACE(testing::Message() << c.magnets << " magnets, " << c.boosts << " boosts");
        gameplay::GameOptions o;
        o.beforeLaunch = [c] {
            // The first launch's grant has already run in an earlier process.
            auto& s = zen::SettingsStore::instance();
            s.setIntegerForKey("FirstLaunch", 1);
            s.setIntegerForKey("TotalEarnedMagnets", c.magnets);
            s.setIntegerForKey("TotalEarnedTezz", c.boosts);
        };
        HelloWorld* g = startTutorial(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->tutorialActive);
        // The top-up has to reach the store as well as the counters and their labels.
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), c.wantMagnets);
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), c.wantBoosts);
        EXPECT_EQ(g->magnetCount, c.wantMagnets);
        EXPECT_EQ(g->tezzCount, c.wantBoosts);
        EXPECT_EQ(g->magnetCountLabel->getString(), std::to_string(c.wantMagnets));
        EXPECT_EQ(g->tezzCountLabel->getString(), std::to_string(c.wantBoosts));
        // The ball sleeps so that it does not fall while the lesson waits for a touch.
        EXPECT_FALSE(g->ballBody->IsAwake());
        TearDown();
    }
}

TEST_F(GameplayCoreTutorialTest, StepOneTakesOnlyTheLeftHalfThenStepTwoOnlyTheRight) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    advanceSeconds(2.5f);  // the first instruction
    ASSERT_EQ(g->instructionStep, 1);
    ASSERT_NE(g->instructionHandSprite, nullptr);
    EXPECT_TRUE(g->instructionHandSprite->isVisible());
    EXPECT_FALSE(g->playEnabled);

    holdRight();  // wrong half: ignored
    EXPECT_FALSE(g->playEnabled);
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    releaseRight();

    holdLeft();
    EXPECT_TRUE(g->playEnabled);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftActive");
    EXPECT_FALSE(g->instructionBalloonSprite->isVisible());
    EXPECT_FALSE(g->instructionHandSprite->isVisible());
    // Held past 1.6 s of step time: on to step 2, play held again, the left side let go.
    for (int i = 0; i < 120 && g->instructionStep == 1; ++i) step();
    EXPECT_EQ(g->instructionStep, 2);
    // The finger is still down, so it is the game that ended the thrust and took play back.
    EXPECT_FALSE(g->playEnabled);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_TRUE(g->instructionBalloonSprite->isVisible());
    // Lifts the finger before the same id is pressed again for the wrong-half check.
    releaseLeft();

    holdLeft();  // now the left half is the wrong one
    EXPECT_FALSE(g->playEnabled);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    releaseLeft();
    holdRight();
    EXPECT_TRUE(g->playEnabled);
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightActive");
    for (int i = 0; i < 120 && g->instructionStep == 2; ++i) step();
    EXPECT_EQ(g->instructionStep, 3);
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    EXPECT_NE(g->getChildByName("instructionHand"), nullptr);  // the second hand of step 3
}

TEST_F(GameplayCoreTutorialTest, LiftingTooSoonShowsTheInstructionAgainWithBoardAndBallBack) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    advanceSeconds(2.5f);
    holdLeft();
    // Only 18 frames, well short of the 1.6 s the step asks for, so the release counts as too
    // soon.
    advanceSeconds(0.3f);
    // Body positions are in physics units of 32 points, so the board must be left of 1023, over a
    // point away from its start at 1024.
    ASSERT_LT(g->boardBody->GetPosition().x * 32, kW / 2 - 1);  // it moved left
    releaseLeft();
    EXPECT_EQ(g->instructionStep, 1);
    EXPECT_NEAR(g->boardBody->GetPosition().x * 32, kW / 2, 1e-2);
    // The resting heights are 0.4 * 1536 = 614.4 points for the board and 0.72 * 1536 = 1105.92
    // for the ball.
    EXPECT_NEAR(g->boardBody->GetPosition().y * 32, 0.4f * kH, 1e-2);
    EXPECT_EQ(g->boardBody->GetAngle(), 0);
    EXPECT_NEAR(g->ballBody->GetPosition().y * 32, 0.72f * kH, 1e-2);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->instructionLabel->getString(), "Touch and hold left half to move left...");
}

TEST_F(GameplayCoreTutorialTest, TheLastStepsTouchEndsTheTutorialWithARealGame) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    advanceSeconds(2.5f);
    // Jumps to the final lesson instead of playing through the earlier ones.
    g->instructionStep = 6;
    g->executeNextIntruction();
    // A restart is refused while play is held, so the touch below can start a new game only with
    // playEnabled on.
    ASSERT_TRUE(g->playEnabled);
    driver().clearRecords();
    driver().touchDown(30, centrePoint());  // anywhere, even the centre line
    // The key is already saved when the touch returns, before the next scene is built, so that
    // game starts without a tutorial.
    EXPECT_EQ(store().getIntegerForKey("FirstGame"), 1);
    EXPECT_TRUE(g->gameStopped);
    EXPECT_EQ(effectsPlayed("RESTART effect.mp3").size(), 1u);
    driver().touchUp(30, centrePoint());
    step();
    HelloWorld* next = game();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, g);
    advanceSeconds(1.4f);
    EXPECT_FALSE(next->tutorialActive);
    EXPECT_TRUE(next->playEnabled);
    EXPECT_EQ(next->instructionBalloonSprite, nullptr);
}

TEST_F(GameplayCoreTutorialTest, TheTutorialGameLosesNoLives) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // Four losses are one more than the three lives, enough to end a game that counted them.
    for (int i = 0; i < 4; ++i) g->decreaseLife();
    EXPECT_EQ(g->lives, 3);
    EXPECT_FALSE(g->gameStopped);
    EXPECT_TRUE(g->lifeIcon1->isVisible() && g->lifeIcon2->isVisible() && g->lifeIcon3->isVisible());
    EXPECT_EQ(g->messageLabel->getString(), "");
    EXPECT_EQ(g->ballBoardJoint, nullptr);
    EXPECT_NEAR(g->ballBody->GetPosition().x, g->boardBody->GetPosition().x, 1e-4);
    // The ball is put back above the board at 0.6 * 1536 = 921.6 points, free of any joint.
    EXPECT_NEAR(g->ballBody->GetPosition().y * 32, 0.6f * kH, 1e-2);
    // No frame has run since the last call, so gravity has added nothing and the velocity can be
    // compared exactly.
    EXPECT_EQ(g->ballBody->GetLinearVelocity(), b2Vec2(0, 0));
}

}  // namespace
