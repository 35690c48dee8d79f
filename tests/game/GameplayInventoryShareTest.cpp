// The gameplay scene's use of the shop's data: the selected board's factors come from
// "inventory.json"; and the game-over share opens its dialog again once the permission is granted.
#include <gtest/gtest.h>

#include <string>

#include "GameplayFixture.h"
#include "Inventory.h"
#include "InventoryData.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/storage/FileUtils.h"

namespace {

using gameplay::GameplayFixture;

class GameplayInventoryShareTest : public GameplayFixture {};

TEST_F(GameplayInventoryShareTest, TheSelectedBoardIsTunedFromTheDataFile) {
    // Each pass boots its own game, because the board is chosen by keys that are set before the
    // launch.
    for (int board : {1, 5, 8}) {
        SCOPED_TRACE(board);
        gameplay::GameOptions o;
        o.beforeLaunch = [board] {
            zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", board);
            zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(board), 1);
        };
        HelloWorld* g = startGame(o);
        // startGame() returns null both without a GL context and when the intro never ends;
        // booted() tells them apart, so only the first case is skipped.
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        // The expected values are read from the data file too, so retuning a board there needs no
        // change here.
        const auto tuning = InventoryData::load().boardTuning(board);
        ASSERT_TRUE(tuning.has_value());
        EXPECT_FLOAT_EQ(g->boardRotationFactor, tuning->rotationFactor);
        EXPECT_FLOAT_EQ(g->distanceIncreaseFactor, tuning->distanceIncreaseFactor);
        EXPECT_EQ(g->initialDistanceFactor, tuning->initialDistanceFactor);
        EXPECT_EQ(g->maximumDistanceFactor, tuning->maximumDistanceFactor);
        // The range is derived, not stored in the file: an initial 900 and a maximum 2800 would
        // give 1900.
        EXPECT_EQ(g->distanceFactorRange, tuning->maximumDistanceFactor - tuning->initialDistanceFactor);
        EXPECT_EQ(g->boardTuning.exhaustDistance, tuning->exhaustDistance);
        // Called by hand so that the driver goes before the app it refers to; the next startGame()
        // replaces app_ first. The fixture's own call afterwards finds both pointers already null.
        TearDown();
    }
}

// Keeps only the title of each shared photo. The vector is borrowed and must outlive the backend.
struct RecordingShare : PluginServices::FacebookBackend {
    std::vector<std::string>* titles;
    explicit RecordingShare(std::vector<std::string>* t) : titles(t) {}
    void inviteFriends(const std::string&, const std::string&) override {}
    void sharePhoto(const std::string&, const std::string& title, const std::string&) override {
        titles->push_back(title);
    }
};

TEST_F(GameplayInventoryShareTest, AGrantedPermissionReopensTheGameOverShare) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    std::vector<std::string> titles;
    PluginServices::facebook().setBackend(std::make_unique<RecordingShare>(&titles));

    // Nothing captured yet: a permission opens nothing.
    PluginServices::facebook().notifyPermission(true, "publish_actions");
    // Runs whatever the notification queued, so an empty list does not just mean that work is
    // still waiting.
    zen::MainThreadQueue::instance().drain();
    EXPECT_TRUE(titles.empty());

    const std::string photo = zen::FileUtils::instance().getWritablePath() + "screen.png";
    ASSERT_TRUE(zen::FileUtils::instance().writeDataToFile({1, 2, 3}, photo));
    // Set by hand in place of a real capture; the recording backend ignores the picture, so three
    // bytes will do.
    g->capturePath = photo;
    PluginServices::facebook().notifyPermission(false, "publish_actions");
    zen::MainThreadQueue::instance().drain();
    EXPECT_TRUE(titles.empty());
    PluginServices::facebook().notifyPermission(true, "publish_actions");
    zen::MainThreadQueue::instance().drain();
    // The list is never cleared, so a single title also shows that the refusal added none.
    EXPECT_EQ(titles, (std::vector<std::string>{"My Zorvane Score"}));
    PluginServices::facebook().setBackend(nullptr);
}

TEST_F(GameplayInventoryShareTest, ThePowerUpsButtonOpensTheShopAndTheGameStopsListening) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // Without this, the null check after the switch would also pass for a game that had never
    // registered.
    ASSERT_EQ(PluginServices::facebook().getListener(), g);
    g->goToPowerUp();
    step();
    step();
    zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    bool shop = false;
    for (zen::Node* child : scene->getChildren()) shop |= dynamic_cast<Inventory*>(child) != nullptr;
    EXPECT_TRUE(shop);
    // The game is gone: events must not reach it.
    EXPECT_EQ(PluginServices::facebook().getListener(), nullptr);
    EXPECT_EQ(PluginServices::vungle().getListener(), nullptr);
    // No expectation follows: the test passes if late events, the queue and one more frame run
    // without a crash.
    PluginServices::facebook().notifySharedFailed("late");
    PluginServices::vungle().notifyAdReward("reward", 1);
    zen::MainThreadQueue::instance().drain();
    step();
}

}  // namespace
