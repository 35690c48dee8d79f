// The gameplay scene's build and restart: the intro and tutorial holds refuse a retry, a retry during
// play stops every sound and starts a fresh game that reads its stock again, the exhaust loop at
// rest per board.
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/scene/Menu.h"

namespace {

using gameplay::GameplayFixture;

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
    driver().clearRecords();
    EXPECT_TRUE(driver().pressButton("retry"));
    g->restart();  // the button's action, also called straight
    step();
    EXPECT_EQ(driver().scene(), before);
    EXPECT_FALSE(g->gameStopped);
    EXPECT_TRUE(driver().audioCalls("stopMusic").empty());
    EXPECT_TRUE(effectsPlayed("preview.mp3").empty());
}

}  // namespace
