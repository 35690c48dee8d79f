// The gameplay scene's build and restart: the intro and tutorial holds refuse a retry, a retry during
// play stops every sound and starts a fresh game that reads its stock again, the exhaust loop at
// rest per board.
#include <gtest/gtest.h>

#include <string>

#include "GameplayFixture.h"
#include "engine/scene/Menu.h"

namespace {

using gameplay::GameplayFixture;

// Checks how a gameplay scene is built, when it refuses a retry, and how a retry replaces it. A
// retry marks the running game as stopped and silences it at once, but the new scene takes over
// only on the next step. That scene first shows a loading picture with no physics world and builds
// itself while further frames run. The tests therefore look at the old game before stepping, fetch
// the new one with game() afterwards, and use the old pointer only for comparison.
class GameplayCoreSceneTest : public GameplayFixture {};

TEST_F(GameplayCoreSceneTest, BuildGivesAFreshGameWithTheMarkersDeactive) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->lives, 3);
    EXPECT_EQ(g->score, 0);
    EXPECT_EQ(g->scrollSpeedLevel, 1);
    EXPECT_TRUE(g->playEnabled);
    EXPECT_FALSE(g->tutorialActive);
    EXPECT_FALSE(g->gameStopped);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");
    EXPECT_EQ(g->boardSprite->getName(), "board");
    EXPECT_EQ(g->ballSprite->getName(), "ball");
    // Bodies and sprites point at each other.
    EXPECT_EQ(g->boardSprite->getUserData(), g->boardBody);
    // Box2D stores user data as an integer, so the sprite pointer has to be cast back.
    EXPECT_EQ(reinterpret_cast<zen::Sprite*>(g->ballBody->GetUserData().pointer), g->ballSprite);
    EXPECT_FALSE(g->boardFixtures.empty());
}

TEST_F(GameplayCoreSceneTest, RetryDuringTheIntroDoesNothing) {
    gameplay::GameOptions o;
    o.stopInIntro = true;
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->inputLocked);
    zen::Scene* before = driver().scene();
    // Drops the sounds of the launch, so that whatever is recorded from here on comes from the
    // presses.
    driver().clearRecords();
    // The press itself succeeds, since the button is there; it is the action behind it that
    // refuses.
    EXPECT_TRUE(driver().pressButton("retry"));
    g->restart();  // the button's action, also called straight
    step();
    EXPECT_EQ(driver().scene(), before);
    EXPECT_FALSE(g->gameStopped);
    EXPECT_TRUE(driver().audioCalls("stopMusic").empty());
    EXPECT_TRUE(effectsPlayed("preview.mp3").empty());

    // Nor does a pause: the end of the intro would otherwise unlock play under the pause menu.
    EXPECT_TRUE(driver().pressButton("pause"));
    EXPECT_EQ(g->messageLabel->getString(), "");
    EXPECT_TRUE(effectsPlayed("preview.mp3").empty());
    // Long enough for the intro to end. Play unlocks and no overlay appears, so the refused pause
    // was not kept for later.
    advanceSeconds(1.0f);
    EXPECT_FALSE(g->inputLocked);
    EXPECT_EQ(g->overlayLayer, nullptr);
}

TEST_F(GameplayCoreSceneTest, RetryWhileTheTutorialHoldsPlayDoesNothing) {
    HelloWorld* g = startTutorial();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // This hold is a different one from the intro's: the retry is refused here while playEnabled
    // is false.
    ASSERT_FALSE(g->playEnabled);
    zen::Scene* before = driver().scene();
    driver().clearRecords();
    g->restart();
    step();
    EXPECT_EQ(driver().scene(), before);
    EXPECT_FALSE(g->gameStopped);
    EXPECT_TRUE(effectsPlayed("RESTART effect.mp3").empty());
}

TEST_F(GameplayCoreSceneTest, RetryDuringPlayStopsTheSoundsAndStartsAFreshGameFromTheStore) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // Play a little so the game has something to forget.
    holdLeft();
    advanceSeconds(0.3f);
    releaseLeft();
    // Values unlike those of a new game (0 and 3), so that a leftover would show.
    g->score = 120;
    g->lives = 2;
    // Copied now because currentTrackID is static and shared by successive games, so a later loop
    // overwrites it.
    const unsigned exhaust = HelloWorld::currentTrackID;
    ASSERT_NE(exhaust, 0u);
    // Written to the store behind the running game's back, so the fresh game can show 7, 4 and
    // 1234 only by reading the store again.
    store().setIntegerForKey("TotalEarnedMagnets", 7);
    store().setIntegerForKey("TotalEarnedTezz", 4);
    store().setIntegerForKey("TotalEarnedCoins", 1234);
    driver().clearRecords();

    ASSERT_TRUE(driver().pressButton("retry"));
    EXPECT_TRUE(g->gameStopped);
    EXPECT_EQ(driver().audioCalls("stopMusic").size(), 1u);
    bool exhaustStopped = false;
    // Other effects may be stopped as well, so the exhaust is looked for by its id among all the
    // calls.
    for (const zen::AudioCall& c : driver().audioCalls("stopEffect")) exhaustStopped |= c.id == exhaust;
    EXPECT_TRUE(exhaustStopped);
    ASSERT_EQ(effectsPlayed("preview.mp3").size(), 1u);
    ASSERT_EQ(effectsPlayed("RESTART effect.mp3").size(), 1u);
    EXPECT_FALSE(effectsPlayed("RESTART effect.mp3")[0].loop);

    // The scene changes in this step; g may be gone afterwards and must not be dereferenced.
    step();
    HelloWorld* fresh = game();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, g);
    // The loading picture is up until the new build.
    ASSERT_NE(fresh->backgroundSprite, nullptr);
    EXPECT_NE(fresh->backgroundSprite->getChildByName("loading"), nullptr);
    // The world is still null because the build waits until the loading picture is up.
    EXPECT_EQ(fresh->world, nullptr);

    advanceSeconds(1.4f);
    EXPECT_NE(fresh->world, nullptr);
    EXPECT_FALSE(fresh->inputLocked);
    EXPECT_EQ(fresh->lives, 3);
    EXPECT_EQ(fresh->score, 0);
    EXPECT_EQ(fresh->magnetCount, 7);
    EXPECT_EQ(fresh->tezzCount, 4);
    EXPECT_EQ(fresh->coinTotal, 1234);
    EXPECT_EQ(fresh->magnetCountLabel->getString(), "7");
    EXPECT_EQ(fresh->tezzCountLabel->getString(), "4");
}

TEST_F(GameplayCoreSceneTest, RetryWithSoundOffIsSilent) {
    gameplay::GameOptions o;
    o.beforeLaunch = [] { zen::SettingsStore::instance().setStringForKey("Music", "Music_Off"); };
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    driver().clearRecords();
    g->restart();
    // Checked before the step, so only sounds from restart itself can count, not those of the new
    // game.
    EXPECT_TRUE(driver().audioCalls("playEffect").empty());
    step();
    EXPECT_NE(game(), g);
}

// The exhaust loop at rest, started by the build.
TEST_F(GameplayCoreSceneTest, ExhaustLoopAtRestDependsOnTheBoard) {
    struct Case {
        int board;
        const char* file;  // null: no exhaust loop
        float gain;
    };
    // Board 7 has no loop, so its gain of 0 is never compared.
    const Case cases[] = {{1, "ExhaustNormal.mp3", 0.15f}, {7, nullptr, 0}, {8, "HawkNormal.mp3", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        gameplay::GameOptions o;
        const int board = c.board;
        o.beforeLaunch = [board] {
            zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", board);
            zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(board), 1);
        };
        HelloWorld* g = startGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->selectedBoard, c.board);
        // The loop starts during startGame, so the records are not cleared first. Only looping
        // calls are kept, as the build may play one-shot effects too.
        std::vector<zen::AudioCall> loops;
        for (const zen::AudioCall& call : driver().audioCalls("playEffect"))
            if (call.loop) loops.push_back(call);
        if (!c.file) {
            EXPECT_TRUE(loops.empty());
        } else {
            ASSERT_EQ(loops.size(), 1u);
            EXPECT_EQ(loops[0].file, c.file);
            EXPECT_FLOAT_EQ(loops[0].gain, c.gain);
            // The static id must name the loop now playing, because a retry stops the exhaust by
            // that id.
            EXPECT_EQ(HelloWorld::currentTrackID, loops[0].id);
        }
        TearDown();
    }
}

}  // namespace
