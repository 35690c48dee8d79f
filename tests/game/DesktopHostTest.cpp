// The desktop host: the local leaderboard behind the host methods, and the desktop plug-in services.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <string>
#include <thread>

#include "GameSharing.h"
#include "GameTestSupport.h"
#include "PluginServices.h"
#include "ReachabilityHelper.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "host/HostMethods.h"
#include "host/plugins/DesktopPlugins.h"

namespace {

using gametest::TempStore;

// Exercises the local leaderboard, the host methods and the desktop plug-in backends against a
// temporary store and folder. The state they share is process-wide (writable path, host bridge,
// main-thread queue, plug-in services), so the fixture clears it before and after each test. The
// callback tests call through a service, drain the queue, then compare what a recording listener
// received. That drain, or a director frame that does it, delivers the queued answers, so checks
// placed before it describe a call that has returned but is still unanswered.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here leaves SetUp at once, yet gtest still runs TearDown. previousWritable is
        // then empty, which is why TearDown tests it before putting the path back.
        ASSERT_TRUE(temp.opened());
        previousWritable = zen::FileUtils::instance().getWritablePath();
        zen::FileUtils::instance().setWritablePath(temp.dir().string());
        zen::HostBridge::instance().unregisterAll();
        zen::MainThreadQueue::instance().clear();
        PluginServices::resetAll();
        // Names the test's own thread as the main one, so a reward raised from a std::thread
        // counts as foreign and has to wait in the queue.
        PluginServices::setMainThread(std::this_thread::get_id());
    }
    void TearDown() override {
        zen::HostBridge::instance().unregisterAll();
        zen::MainThreadQueue::instance().clear();
        PluginServices::resetAll();
        // This score is static and outlives the test: the submit test leaves 120 in it.
        GameSharing::localPlayerScore = 0;
        if (!previousWritable.empty()) zen::FileUtils::instance().setWritablePath(previousWritable);
    }
    // As a member it is destroyed after TearDown, so the writable path has already been moved back
    // by then.
    TempStore temp{"host"};
    std::string previousWritable;
};

TEST_F(DesktopHostTest, LeaderboardKeepsBestFirstTopTenAndPerBoard) {
    host::LocalLeaderboard board(temp.store().database());
    ASSERT_TRUE(board.isReady());
    // Twelve scores for board 0, stamped 1000 to 1011. The two 50s sit at positions 0 and 2, so
    // they carry the times 1000 and 1002 that the tie check looks for.
    const int64_t scores[] = {50, 900, 50, 10, 300, 1, 2, 3, 4, 5, 6, 7};
    int64_t when = 1000;
    for (int64_t s : scores) ASSERT_TRUE(board.submit(0, s, when++));
    ASSERT_TRUE(board.submit(1, 99999, when++));

    // Ten of the twelve fit, so 2 and 1 drop out, and the 99999 of board 1 must not appear.
    const auto top = board.best(0, 10);
    ASSERT_EQ(top.size(), 10u);
    const int64_t expected[] = {900, 300, 50, 50, 10, 7, 6, 5, 4, 3};
    for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].score, expected[i]) << i;
    EXPECT_EQ(top[2].achievedAt, 1000);  // equal scores: the earlier one first
    EXPECT_EQ(top[3].achievedAt, 1002);
    EXPECT_EQ(board.bestScore(0), 900);
    EXPECT_EQ(board.bestScore(1), 99999);
    // Nothing was submitted to board 7; a board without scores answers 0.
    EXPECT_EQ(board.bestScore(7), 0);
}

TEST_F(DesktopHostTest, SubmittedScoresReachTheLeaderboardAndComeBackThroughTheCallback) {
    host::registerHostMethods();
    // The better score goes first on purpose: if the latest submission simply won,
    // localPlayerScore would end at 80 instead of 120.
    GameSharing::SubmitScore(120, 0);
    GameSharing::SubmitScore(80, 0);
    zen::MainThreadQueue::instance().drain();  // the host answers with the player's standing
    EXPECT_EQ(GameSharing::localPlayerScore, 120);

    std::ostringstream out;
    EXPECT_EQ(host::printLeaderboard(out), 0);
    const std::string text = out.str();
    const auto first = text.find("120"), second = text.find("80");
    // Both positions are checked before they are compared, because npos is the largest value and a
    // missing "80" would otherwise pass as coming later.
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
}

TEST_F(DesktopHostTest, ExternalPathIsACreatedFolderUnderTheDataDirectory) {
    host::registerHostMethods();
    const std::string path = ReachabilityHelper::getExternalPath();
    // The parts are joined without a separator, so the writable path has to end in one for this to
    // be a folder beneath it.
    EXPECT_EQ(path, zen::FileUtils::instance().getWritablePath() + "external");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

struct RecordingFacebook : FacebookListener {
    std::vector<std::string> failures;
    void onFacebookSharedFailed(const std::string& message) override { failures.push_back(message); }
};

TEST_F(DesktopHostTest, DesktopSharingKeepsThePictureAndReportsTheMissingApp) {
    host::installPlugins(false);
    RecordingFacebook listener;
    PluginServices::facebook().setListener(&listener);
    const std::string photo = zen::FileUtils::instance().getWritablePath() + "screen.png";
    // Four arbitrary bytes are enough: the picture is kept byte for byte, as the comparison
    // further down shows, and need not be a real image.
    ASSERT_TRUE(zen::FileUtils::instance().writeDataToFile({1, 2, 3, 4}, photo));

    PluginServices::facebook().sharePhoto(photo, "My Zorvane Score", "Checkout my score in Zorvane");
    EXPECT_TRUE(listener.failures.empty());  // like a dialog: the answer comes later
    zen::MainThreadQueue::instance().drain();
    ASSERT_EQ(listener.failures.size(), 1u);

    // The cast holds only because installPlugins put the desktop backend in place at the start of
    // the test.
    auto* backend = static_cast<host::DesktopFacebook*>(PluginServices::facebook().getBackend());
    ASSERT_FALSE(backend->lastKeptPhoto().empty());
    EXPECT_EQ(zen::FileUtils::instance().getDataFromFile(backend->lastKeptPhoto()), (std::vector<uint8_t>{1, 2, 3, 4}));

    // A picture that was never written is a failed share, not a crash.
    PluginServices::facebook().sharePhoto(photo + ".missing", "t", "x");
    zen::MainThreadQueue::instance().drain();
    EXPECT_EQ(listener.failures.size(), 2u);

    // Sharing again and again keeps only the newest few pictures, the last one among them.
    for (size_t i = 0; i < host::DesktopFacebook::kKeptPictures + 3; ++i) {
        PluginServices::facebook().sharePhoto(photo, "t", "x");
        zen::MainThreadQueue::instance().drain();
    }
    size_t pictures = 0;
    for (const auto& e : std::filesystem::directory_iterator(zen::FileUtils::instance().getWritablePath() + "shared"))
        pictures += e.path().extension() == ".png";
    // The first share and the loop together make kKeptPictures + 4 successful shares, so an exact
    // match shows that older pictures are removed, and not too many of them.
    EXPECT_EQ(pictures, host::DesktopFacebook::kKeptPictures);
    EXPECT_TRUE(std::filesystem::exists(backend->lastKeptPhoto()));
}

// Puts all callbacks into one list so that a test can check their order as well as their number,
// and notes the thread on which the reward arrived.
struct RecordingVungle : VungleListener {
    std::vector<std::string> events;
    std::thread::id rewardThread;
    void onVungleAdViewed(bool completed) override { events.push_back(completed ? "viewed" : "not viewed"); }
    void onVungleAdFinished() override { events.push_back("finished"); }
    void onVungleAdReward(const std::string& name, int amount) override {
        events.push_back("reward " + name + " " + std::to_string(amount));
        rewardThread = std::this_thread::get_id();
    }
};

TEST_F(DesktopHostTest, WithoutDemoAdsNothingIsCachedAndPlayingSaysNotViewed) {
    host::installPlugins(false);
    RecordingVungle listener;
    PluginServices::vungle().setListener(&listener);
    EXPECT_FALSE(PluginServices::vungle().isCacheAvailable());
    PluginServices::vungle().playAd();
    zen::MainThreadQueue::instance().drain();
    // Playing with nothing cached still ends with "finished", so a caller waiting for the end of
    // the ad gets its answer.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"not viewed", "finished"}));
}

TEST_F(DesktopHostTest, DemoAdRewardComesFromAnotherThreadAndIsActedOnOnlyOnTheMainThread) {
    host::installPlugins(true);
    auto* backend = static_cast<host::DesktopVungle*>(PluginServices::vungle().getBackend());
    RecordingVungle listener;
    PluginServices::vungle().setListener(&listener);
    EXPECT_TRUE(PluginServices::vungle().isCacheAvailable());

    backend->finishDemoAd();  // not playing: nothing happens
    EXPECT_TRUE(listener.events.empty());

    PluginServices::vungle().playAd();  // no running scene: a timer drives it
    EXPECT_TRUE(backend->isPlaying());
    EXPECT_FALSE(PluginServices::vungle().isCacheAvailable());
    backend->finishDemoAd();  // what the 3-second timer does
    // Waits until the reward thread has queued its reward. Without this the drain below could run
    // too early and the event count would depend on timing.
    backend->joinRewardThreads();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"viewed", "finished"}));  // reward still queued
    zen::MainThreadQueue::instance().drain();
    ASSERT_EQ(listener.events.size(), 3u);
    // The first "reward" is the recorder's prefix, the second the reward's name, and 1 the amount.
    EXPECT_EQ(listener.events[2], "reward reward 1");
    EXPECT_EQ(listener.rewardThread, std::this_thread::get_id());
}

TEST_F(DesktopHostTest, AQueuedRewardGoesToTheListenerOfTheMomentItRuns) {
    RecordingVungle gone, current;
    PluginServices::vungle().setListener(&gone);
    // Joined before the listener changes, so the reward is certainly raised while the old listener
    // is still set. Delivery must therefore look the listener up when the queue runs, not when the
    // reward is queued.
    std::thread([] { PluginServices::vungle().notifyAdReward("reward", 1); }).join();
    PluginServices::vungle().setListener(&current);  // the scene was replaced meanwhile
    zen::MainThreadQueue::instance().drain();
    EXPECT_TRUE(gone.events.empty());
    EXPECT_EQ(current.events, std::vector<std::string>{"reward reward 1"});

    std::thread([] { PluginServices::vungle().notifyAdReward("reward", 1); }).join();
    PluginServices::vungle().removeListener();
    zen::MainThreadQueue::instance().drain();  // nobody listening: dropped, no crash
    EXPECT_EQ(current.events.size(), 1u);
}

}  // namespace

namespace {

TEST_F(DesktopHostTest, DemoAdShowsAnOverlayForThreeSecondsThenPays) {
    zen::Director* director = zen::Director::getInstance();
    director->reset();
    director->setRenderingEnabled(false);
    zen::Scene* scene = zen::Scene::create();
    director->runWithScene(scene);
    // A frame of zero length gets the scene running before playAd needs it, without using up any
    // of the ad's time.
    director->drawFrame(0);

    host::installPlugins(true);
    auto* backend = static_cast<host::DesktopVungle*>(PluginServices::vungle().getBackend());
    RecordingVungle listener;
    PluginServices::vungle().setListener(&listener);
    PluginServices::vungle().playAd();
    EXPECT_NE(scene->getChildByName(host::DesktopVungle::kOverlayName), nullptr);

    for (int i = 0; i < 170; ++i) director->drawFrame(1.0f / 60);  // 2.8 s
    EXPECT_TRUE(backend->isPlaying());
    EXPECT_TRUE(listener.events.empty());
    // Twenty more frames make 190 in all, about 3.17 s, which is just past the three-second mark
    // that 170 frames stayed short of.
    for (int i = 0; i < 20; ++i) director->drawFrame(1.0f / 60);
    EXPECT_FALSE(backend->isPlaying());
    EXPECT_EQ(scene->getChildByName(host::DesktopVungle::kOverlayName), nullptr);
    backend->joinRewardThreads();
    director->drawFrame(1.0f / 60);  // the queued reward runs in the frame's drain
    EXPECT_EQ(listener.events, (std::vector<std::string>{"viewed", "finished", "reward reward 1"}));
    // The director is a singleton, so the scene must not be left running for later tests.
    director->reset();
}

}  // namespace
