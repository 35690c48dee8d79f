// Lives: a lost ball with lives left, the last one (game over, the revival offer, the game-over
// screen), the best-score rules and a revival.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

#include "AnimatedLetterLabel.h"
#include "ContactRulesSupport.h"
#include "GameplayFixture.h"
#include "engine/storage/FileUtils.h"

namespace {

using gameplay::GameplayFixture;

class GameplayCoreLivesTest : public GameplayFixture {};

TEST_F(GameplayCoreLivesTest, ALostBallWithLivesLeftWeldsItBackAndWaitsForATouch) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    holdLeft();
    step();
    ASSERT_NE(g->scrollLayer->getNumberOfRunningActions(), 0u);
    g->decreaseLife();
    EXPECT_EQ(g->lives, 2);
    EXPECT_FALSE(g->lifeIcon3->isVisible());
    EXPECT_TRUE(g->lifeIcon2->isVisible());
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
    EXPECT_NE(g->ballBoardJoint, nullptr);
    EXPECT_TRUE(g->magnetActive);
    EXPECT_EQ(g->scrollLayer->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(boardY(g), 0.4f * kH, 1e-2);
    EXPECT_FALSE(g->gameStopped);

    // Nothing moves until a touch; the finger lifted meanwhile does not keep the left side firing.
    const b2Vec2 board = g->boardBody->GetPosition();
    releaseLeft();
    advanceSeconds(0.2f);
    EXPECT_EQ(g->boardBody->GetPosition(), board);
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    g->score = 12.4f;
    holdRight();
    EXPECT_EQ(g->messageLabel->getString(), "");
    EXPECT_EQ(g->rightDeactiveNode->getName(), "rightDeactive");  // that touch steers nothing
    releaseRight();

    g->decreaseLife();
    EXPECT_EQ(g->lives, 1);
    EXPECT_FALSE(g->lifeIcon2->isVisible());
    EXPECT_TRUE(g->lifeIcon1->isVisible());
}

// A ball lost off the bottom is heard and seen like a broken one: its sound, its burst inside the
// screen where it fell, and the life icon blinking away.
TEST_F(GameplayCoreLivesTest, FallingBelowTheScreenCostsALifeWithItsSoundAndBurst) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    holdRight();  // the side still held as the ball goes: the run that counts the life goes no further
    step();
    driver().clearRecords();
    g->ballBody->SetTransform(b2Vec2(0.1f * kW / 32, -g->ballSprite->getBoundingBox().size.width / 32), 0);
    g->ballSprite->setPosition(0.1f * kW, -g->ballSprite->getBoundingBox().size.width);
    step();
    EXPECT_EQ(g->lives, 2);
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
    EXPECT_TRUE(g->getChildByName("messagePlate")->isVisible());
    EXPECT_EQ(effectsPlayed("ball broken.mp3").size(), 1u);
    const auto bursts = rewards_test::effectsFrom(g, "ball broken.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_GE(bursts[0]->getPositionY(), 0);
    EXPECT_NEAR(bursts[0]->getPositionX(), 0.1f * kW, 1);
    EXPECT_FALSE(g->lifeIcon3->isVisible());
    zen::Node* ghost = g->getChildByName("lostLife");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getPosition(), g->lifeIcon3->getPosition());
    advanceSeconds(1);
    EXPECT_EQ(g->getChildByName("lostLife"), nullptr);
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
}

TEST_F(GameplayCoreLivesTest, TheLastLifeFreezesTheGameThenOffersARevivalThenShowsTheScore) {
    gameplay::GameOptions o;
    o.render = true;  // the revival backdrop is a blurred snapshot
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->lives = 1;
    g->score = 77;
    g->decreaseLife();
    EXPECT_EQ(g->lives, 0);
    EXPECT_TRUE(g->gameStopped);
    EXPECT_EQ(g->messageLabel->getString(), "Game Over");
    EXPECT_FALSE(g->lifeIcon1->isVisible());
    EXPECT_FALSE(g->ballSprite->isVisible());
    holdLeft();  // touches are ignored now
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    releaseLeft();

    for (int i = 0; i < 120 && !driver().findNode("revive"); ++i) step();
    ASSERT_NE(driver().findNode("revive"), nullptr);
    ASSERT_NE(g->overlayLayer, nullptr);
    EXPECT_EQ(driver().findNode("watchAd"), nullptr);  // no video cached
    EXPECT_NE(driver().findNode("RevivalLabel"), nullptr);

    driver().clearRecords();
    advanceSeconds(5.1f);
    EXPECT_EQ(driver().findNode("revive"), nullptr);
    EXPECT_EQ(g->overlayLayer, nullptr);
    EXPECT_NE(driver().findNode("gameOverMenu"), nullptr);
    EXPECT_FLOAT_EQ(store().getFloatForKey("PreviousBest"), 77);
    EXPECT_TRUE(driver().messageBoxes().empty());  // the first best is kept without a word
    bool submitted = false;
    for (const auto& call : driver().hostCalls()) submitted |= call.method == "isGPGSupported";
    EXPECT_TRUE(submitted);

    // The covered power-up buttons spend nothing on the game-over screen.
    const int magnets = g->magnetCount;
    ASSERT_TRUE(driver().pressButton("magnetButton"));
    EXPECT_EQ(g->magnetCount, magnets);

    // Retry from the game-over screen starts a new game.
    zen::Node* retry = nullptr;
    for (zen::Node* n : driver().findNodes("retry"))
        if (n->getParent() && n->getParent()->getName() == "gameOverMenu") retry = n;
    ASSERT_NE(retry, nullptr);
    driver().tap(zen::test::AppDriver::worldCentre(*retry));
    step();
    EXPECT_NE(game(), g);
}

TEST_F(GameplayCoreLivesTest, BestScoreRules) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    struct Case {
        float best, score;
        float stored;
        bool congratulated;
        const char* shown;  // the score on the page
        const char* beside;
    };
    const Case cases[] = {
        {0, 0, 0, false, "0", "Best 0"},                    // a first game of 0
        {0, 50, 50, false, "50", "New best!"},              // a first game's score is kept silently
        {100, 150, 150, true, "150", "New best!"},          // a better score
        {100, 100, 100, false, "100", "Best 100"},          // a tie
        {100, 20, 100, false, "20", "Best 100"},            // worse
        {1000, 1233.6f, 1233, true, "1233", "New best!"},   // the number shown is the one kept
        {1233, 1233.9f, 1233, false, "1233", "Best 1233"},  // and a tie by what is shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << ", score " << c.score);
        store().setFloatForKey("PreviousBest", c.best);
        zen::clearMessageBoxes();
        g->score = c.score;
        g->gameStopped = true;
        g->displayGameOverScreen();
        EXPECT_FLOAT_EQ(store().getFloatForKey("PreviousBest"), c.stored);
        EXPECT_EQ(g->scoreLabel->getString(), c.shown);
        const auto besides = driver().findNodes("bestScore");
        ASSERT_FALSE(besides.empty());
        auto* beside = dynamic_cast<zen::Label*>(besides.back());
        ASSERT_NE(beside, nullptr);
        EXPECT_EQ(beside->getString(), c.beside);
        int congratulations = 0;
        for (const auto& box : driver().messageBoxes())
            congratulations += box.title == "Congratulations" && box.text == "You just achieved your personal best.";
        EXPECT_EQ(congratulations, c.congratulated ? 1 : 0);
    }
}

TEST_F(GameplayCoreLivesTest, ARevivalGivesThreeLivesAndWaitsForATouch) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    g->lives = 1;
    g->decreaseLife();
    ASSERT_TRUE(g->gameStopped);
    g->leftDeactiveNode->setName("leftActive");
    driver().clearRecords();
    g->revive();
    EXPECT_EQ(g->lives, 3);
    EXPECT_TRUE(g->lifeIcon1->isVisible() && g->lifeIcon2->isVisible() && g->lifeIcon3->isVisible());
    EXPECT_TRUE(g->ballSprite->isVisible());
    EXPECT_EQ(g->leftDeactiveNode->getName(), "leftDeactive");
    EXPECT_EQ(g->messageLabel->getString(), "Touch to Continue");
    EXPECT_FALSE(g->gameStopped);
    EXPECT_FALSE(g->inputLocked);
    EXPECT_NE(g->ballBoardJoint, nullptr);
    EXPECT_EQ(effectsPlayed("ExhaustNormal.mp3").size(), 1u);
    // The 0.2 s snapshot timer of the game over was cancelled: no revival screen comes later.
    advanceSeconds(0.5f);
    EXPECT_EQ(driver().findNode("revive"), nullptr);
}

// The offer: a sound, a pulse that keeps the button's size, whole seconds counting down, and two
// ways to decline at once (its button, the back key). Reviving goes on with the theme's track.
TEST_F(GameplayCoreLivesTest, TheRevivalOfferCountsDownPulsesInPlaceAndCanBeDeclined) {
    gameplay::GameOptions o;
    o.render = true;  // the revival backdrop is a blurred snapshot
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const std::function<void()> declines[] = {
        [&] { ASSERT_TRUE(driver().pressButton("declineRevival")); },
        [&] {
            driver().keyDown(zen::KeyCode::Back);
            driver().keyUp(zen::KeyCode::Back);
        },
        [&] { g->revive(); },
    };
    for (size_t i = 0; i < std::size(declines); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {  // a new game each time
            HelloWorld* old = g;
            g->inputLocked = false;
            g->restart();
            for (int f = 0; f < 200 && (game() == old || !game() || !game()->world || game()->inputLocked); ++f) step();
            g = game();
            ASSERT_NE(g, old);
            ASSERT_NE(g, nullptr);
        }
        driver().clearRecords();
        g->lives = 1;
        g->decreaseLife();
        for (int f = 0; f < 120 && !driver().findNode("revive"); ++f) step();
        zen::Node* button = driver().findNode("revive");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(effectsPlayed("RevivalOffer.mp3").size(), 1u);
        auto* count = dynamic_cast<zen::Label*>(driver().findNode("revivalCountdown"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), "5");
        const float size = button->getScale();
        advanceSeconds(2.0f);  // two whole pulses
        EXPECT_NEAR(button->getScale(), size, 0.02f * size);
        EXPECT_EQ(count->getString(), "3");
        EXPECT_NE(driver().findNode("revive"), nullptr);
        declines[i]();
        step();
        if (i < 2) {
            EXPECT_NE(driver().findNode("gameOverMenu"), nullptr);
        } else {
            EXPECT_FALSE(g->gameStopped);
            int resumed = 0, started = 0;
            for (const auto& call : driver().audioCalls("resumeMusic")) resumed += call.op == "resumeMusic";
            for (const auto& call : driver().audioCalls("playMusic")) started += call.op == "playMusic";
            EXPECT_EQ(resumed, 1);
            EXPECT_EQ(started, 0) << "the track goes on; it does not start again from its intro";
        }
        EXPECT_EQ(driver().findNode("revive"), nullptr);
    }
}

}  // namespace

// The snapshot is written under the data folder and read back as a picture through the search path;
// a data folder given relative to the working folder must lead both to the same file.
TEST_F(GameplayCoreLivesTest, TheRevivalBackdropIsFoundWithARelativeDataFolder) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    char pattern[] = "/tmp/zorvane-reldata-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::current_path(pattern);
    fs::create_directories("relative-data");
    gameplay::GameOptions o;
    o.render = true;
    o.dataDir = "relative-data";
    HelloWorld* g = startGame(o);
    if (booted() && g) {
        EXPECT_EQ(zen::FileUtils::instance().getWritablePath(), std::string(pattern) + "/relative-data/");
        g->lives = 1;
        g->decreaseLife();
        for (int i = 0; i < 120 && !driver().findNode("revive"); ++i) step();
        EXPECT_NE(driver().findNode("revive"), nullptr);
        EXPECT_TRUE(fs::exists(fs::path(pattern) / "relative-data" / "back_blur.png"));
        EXPECT_FALSE(driver().logged("not found"));
        auto* backdrop = dynamic_cast<zen::Sprite*>(driver().findNode("revivalScreen"));
        ASSERT_NE(backdrop, nullptr);
        EXPECT_NE(backdrop->getTexture(), nullptr);
    }
    TearDown();
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
