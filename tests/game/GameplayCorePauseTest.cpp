// Pause and resume: the menu over the blurred snapshot, the sound switches, a running magnet on
// resume, the quit confirmation, and presses that must not stack.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameplayFixture.h"
#include "engine/storage/FileUtils.h"

namespace {

using gameplay::GameplayFixture;

class GameplayCorePauseTest : public GameplayFixture {
protected:
    /// Pauses with the button and runs frames until the menu is up.
    zen::Node* pauseAndWaitForMenu(HelloWorld* g) {
        EXPECT_TRUE(driver().pressButton("pause"));
        for (int i = 0; i < 120 && !driver().findNode("pauseMenu"); ++i) step();
        EXPECT_TRUE(g->inputLocked);
        return driver().findNode("pauseMenu");
    }
    /// The snapshot is blurred by the renderer, so these games draw their frames.
    HelloWorld* startDrawnGame() {
        gameplay::GameOptions o;
        o.render = true;
        return startGame(o);
    }
    int overlays(HelloWorld* g) {
        int n = 0;
        for (zen::Node* child : g->getChildren()) n += child->getName() == "pauseScreen";
        return n;
    }
};

TEST_F(GameplayCorePauseTest, PauseShowsTheMenuOverTheBlurredSnapshotAndResumePlaysOn) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    driver().clearRecords();
    zen::Node* menu = pauseAndWaitForMenu(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
    EXPECT_EQ(driver().audioCalls("pauseMusic").size(), 1u);  // held where it is, not stopped
    EXPECT_EQ(driver().audioCalls("stopMusic").size(), 0u);
    EXPECT_EQ(driver().audioCalls("stopAllEffects").size(), 1u);
    EXPECT_EQ(effectsPlayed("preview.mp3").size(), 1u);
    ASSERT_NE(g->overlayLayer, nullptr);
    EXPECT_EQ(menu->getParent(), g->overlayLayer);
    const std::string snapshot = zen::FileUtils::instance().getWritablePath() + "back_blur.png";
    EXPECT_TRUE(std::filesystem::exists(snapshot));
    for (const char* name : {"home", "Music_On", "resume", "Ball_Sound_On"})
        EXPECT_NE(driver().findNode(name), nullptr) << name;

    // Frozen while paused.
    const b2Vec2 ball = g->ballBody->GetPosition();
    advanceSeconds(0.3f);
    EXPECT_EQ(g->ballBody->GetPosition(), ball);

    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("resume"));
    EXPECT_FALSE(g->inputLocked);
    EXPECT_EQ(g->overlayLayer, nullptr);
    EXPECT_EQ(driver().findNode("pauseMenu"), nullptr);
    EXPECT_EQ(g->messageLabel->getString(), "");
    EXPECT_EQ(effectsPlayed("ExhaustNormal.mp3").size(), 1u);
    EXPECT_EQ(driver().audioCalls("resumeMusic").size(), 1u);  // goes on, not from its intro
    EXPECT_EQ(driver().audioCalls("playMusic").size(), 0u);
}

TEST_F(GameplayCorePauseTest, MusicSwitchedOffInThePauseMenuKeepsTheResumeSilent) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("Music_On"));
    EXPECT_EQ(store().getStringForKey("Music"), "Music_Off");
    EXPECT_EQ(effectsPlayed("preview.mp3").size(), 1u);  // the click follows the setting before the press
    EXPECT_NE(driver().findNode("Music_Off"), nullptr);
    ASSERT_TRUE(driver().pressButton("Ball_Sound_On"));
    EXPECT_EQ(store().getStringForKey("Ball_Sound"), "Ball_Sound_Off");
    EXPECT_EQ(effectsPlayed("preview.mp3").size(), 1u);  // music is off now: no click
    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("resume"));
    EXPECT_TRUE(driver().audioCalls("playEffect").empty());
    EXPECT_TRUE(driver().audioCalls("playMusic").empty());

    // Switching back on in a second pause starts both again on resume.
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    ASSERT_TRUE(driver().pressButton("Music_Off"));
    EXPECT_EQ(store().getStringForKey("Music"), "Music_On");
    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("resume"));
    EXPECT_EQ(effectsPlayed("ExhaustNormal.mp3").size(), 1u);
    EXPECT_EQ(driver().audioCalls("playMusic").size(), 1u);
}

TEST_F(GameplayCorePauseTest, ResumeReleasesARunningMagnet) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    g->createJoint(false);
    ASSERT_NE(g->ballBoardJoint, nullptr);
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    ASSERT_TRUE(driver().pressButton("resume"));
    EXPECT_FALSE(g->magnetActive);
    EXPECT_EQ(g->ballBoardJoint, nullptr);
    EXPECT_EQ(g->ballBody->GetLinearVelocity(), b2Vec2(0, 12));
}

TEST_F(GameplayCorePauseTest, ASecondPauseWhilePausedDoesNotStackOverlays) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->pauseGame();
    g->pauseGame();  // before the snapshot is ready
    for (int i = 0; i < 60; ++i) step();
    ASSERT_NE(driver().findNode("pauseMenu"), nullptr);
    g->pauseGame();  // with the menu up
    driver().touchDown(20, centrePoint(100));
    driver().touchMove(20, zen::Vec2(kW / 2, 900));  // the swipe too
    driver().touchUp(20, zen::Vec2(kW / 2, 900));
    for (int i = 0; i < 60; ++i) step();
    EXPECT_EQ(overlays(g), 1);
    EXPECT_EQ(driver().findNodes("pauseMenu").size(), 1u);
    // After game over a pause does nothing.
    ASSERT_TRUE(driver().pressButton("resume"));
    g->gameStopped = true;
    g->pauseGame();
    EXPECT_FALSE(g->inputLocked);
}

TEST_F(GameplayCorePauseTest, QuitConfirmationBlocksResumeAndNoCloses) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    ASSERT_TRUE(driver().pressButton("home"));
    ASSERT_NE(driver().findNode("alert"), nullptr);
    g->showAlertView();  // a second one is not added
    EXPECT_EQ(driver().findNodes("alert").size(), 1u);
    g->resumeGame();  // refused while the confirmation is open
    EXPECT_TRUE(g->inputLocked);
    ASSERT_TRUE(driver().pressButton("no"));
    EXPECT_EQ(driver().findNode("alert"), nullptr);
    ASSERT_TRUE(driver().pressButton("resume"));
    EXPECT_FALSE(g->inputLocked);

    // "Yes" leaves for the menu with a click and tells the rating prompt.
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    ASSERT_TRUE(driver().pressButton("home"));
    driver().clearRecords();
    ASSERT_TRUE(driver().pressButton("yes"));
    EXPECT_EQ(effectsPlayed("preview.mp3").size(), 1u);
    EXPECT_TRUE(driver().logged("significant event"));
    step();
    EXPECT_NE(game(), g);
}

TEST_F(GameplayCorePauseTest, AFingerLiftedWhilePausedDoesNotKeepItsThrusterFiring) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    holdLeft();
    ASSERT_EQ(g->leftDeactiveNode->getName(), "leftActive");
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    releaseLeft();  // while paused
    ASSERT_TRUE(driver().pressButton("resume"));
    step();
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->leftThrustRamp, 0);
}

TEST_F(GameplayCorePauseTest, HudButtonsUnderThePauseMenuTakeNoTaps) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const int magnets = g->magnetCount, boosts = g->tezzCount;
    ASSERT_GT(magnets, 0);
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    ASSERT_TRUE(driver().pressButton("tezzButton"));
    EXPECT_EQ(g->magnetCount, magnets);
    EXPECT_EQ(g->tezzCount, boosts);
    EXPECT_FALSE(g->magnetActive);
    EXPECT_FALSE(g->powerUpRequested);
    ASSERT_TRUE(driver().pressButton("resume"));
    // Playing again, the buttons work.
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    EXPECT_EQ(g->magnetCount, magnets - 1);
}

}  // namespace

TEST_F(GameplayCorePauseTest, BackKeyPausesResumesClosesTheConfirmationAndLeavesTheGameOverScreen) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);

    // Other keys do nothing.
    driver().pressKey(zen::KeyCode::Space);
    EXPECT_FALSE(g->inputLocked);

    // Playing: back pauses, like the pause button.
    driver().pressKey(zen::KeyCode::Back);
    EXPECT_TRUE(g->inputLocked);
    driver().pressKey(zen::KeyCode::Back);  // while the snapshot is made: no second pause, no resume
    for (int i = 0; i < 120 && !driver().findNode("pauseMenu"); ++i) step();
    ASSERT_NE(driver().findNode("pauseMenu"), nullptr);
    EXPECT_EQ(overlays(g), 1);

    // Paused: back resumes.
    driver().pressKey(zen::KeyCode::Back);
    EXPECT_FALSE(g->inputLocked);
    EXPECT_EQ(driver().findNode("pauseMenu"), nullptr);

    // The quit confirmation: back closes it and the menu stays.
    ASSERT_NE(pauseAndWaitForMenu(g), nullptr);
    ASSERT_TRUE(driver().pressButton("home"));
    ASSERT_NE(driver().findNode("alert"), nullptr);
    driver().pressKey(zen::KeyCode::Back);
    EXPECT_EQ(driver().findNode("alert"), nullptr);
    EXPECT_NE(driver().findNode("pauseMenu"), nullptr);
    driver().pressKey(zen::KeyCode::Back);
    EXPECT_FALSE(g->inputLocked);

    // On the revival offer it declines at once; the game-over screen goes home with it.
    g->lives = 1;
    g->decreaseLife();
    for (int i = 0; i < 120 && !driver().findNode("revive"); ++i) step();
    ASSERT_NE(driver().findNode("revive"), nullptr);
    driver().pressKey(zen::KeyCode::Back);
    step();
    ASSERT_EQ(game(), g);
    EXPECT_EQ(driver().findNode("revive"), nullptr);
    ASSERT_NE(driver().findNode("gameOverMenu"), nullptr);
    driver().clearRecords();
    driver().pressKey(zen::KeyCode::Back);
    EXPECT_TRUE(driver().logged("significant event"));  // the home button's path
    step();
    EXPECT_NE(game(), g);
}
