// The module's calls to the host: leaderboard submission, quitting, the external path and the
// score callback, against fake host methods.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "GameSharing.h"
#include "ReachabilityHelper.h"
#include "engine/platform/HostBridge.h"

namespace {

using zen::HostValue;

// Exercises the game's outgoing host calls by registering fake methods on the process-wide bridge
// and then reading back both its call log and the values the fakes received. A method is looked up
// by class, name and signature, so a fake has to match all three. The bridge is emptied before and
// after each test, because registrations and logged calls would otherwise carry over into the next
// one.
class HostBridgeCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge().unregisterAll();
        bridge().clearCalls();
    }
    // The fakes capture this fixture, so they are unregistered before it is destroyed. The score
    // is static and would keep the 777 of the callback test.
    void TearDown() override {
        bridge().unregisterAll();
        bridge().clearCalls();
        GameSharing::localPlayerScore = 0;
    }
    static zen::HostBridge& bridge() { return zen::HostBridge::instance(); }

    /// Registers the leaderboard methods; submitted scores land in `submitted`.
    void fakeLeaderboard(bool supported) {
        const std::string cls = GameSharing::kActivityClass;
        bridge().registerMethod(cls, "isGPGSupported", "()Z",
                                [supported](const std::vector<HostValue>&) -> HostValue { return supported; });
        // The argument is read as an int, so a score passed in any other type would throw here
        // instead of being recorded.
        bridge().registerMethod(cls, "openLeaderboard", "(I)V", [this](const std::vector<HostValue>& a) {
            opened.push_back(std::get<int>(a.at(0)));
            return HostValue{};
        });
        bridge().registerMethod(cls, "submitScoreToLeaderboard", "(I)V", [this](const std::vector<HostValue>& a) {
            submitted.push_back(std::get<int>(a.at(0)));
            return HostValue{};
        });
    }
    // Joins name and signature, giving for example "openLeaderboard(I)V", so that one comparison
    // covers the order, the names and the argument types.
    std::vector<std::string> calledMethods() const {
        std::vector<std::string> out;
        for (const auto& c : bridge().getCalls()) out.push_back(c.method + c.signature);
        return out;
    }
    std::vector<int> opened, submitted;
};

TEST_F(HostBridgeCallsTest, SubmitScoreAsksSupportThenOpensAndSubmits) {
    fakeLeaderboard(true);
    GameSharing::SubmitScore(1234, 0);
    EXPECT_EQ(calledMethods(),
              (std::vector<std::string>{"isGPGSupported()Z", "openLeaderboard(I)V", "submitScoreToLeaderboard(I)V"}));
    EXPECT_EQ(opened, std::vector<int>{0});
    EXPECT_EQ(submitted, std::vector<int>{1234});
}

TEST_F(HostBridgeCallsTest, SubmitScoreStopsWhenLeaderboardsAreNotSupportedOrMissing) {
    fakeLeaderboard(false);
    GameSharing::SubmitScore(50, 0);
    EXPECT_EQ(calledMethods(), std::vector<std::string>{"isGPGSupported()Z"});

    bridge().unregisterAll();
    bridge().clearCalls();
    GameSharing::SubmitScore(50, 0);  // no host method at all: skipped, answers false
    // The log holds the attempt even though no method is registered. It was cleared above, so this
    // entry belongs to the second submission.
    EXPECT_EQ(calledMethods(), std::vector<std::string>{"isGPGSupported()Z"});
    EXPECT_TRUE(submitted.empty());
}

TEST_F(HostBridgeCallsTest, ScoresBeyondThirtyTwoBitsAreClampedNotWrapped) {
    fakeLeaderboard(true);
    // The 64-bit one matters, as shifting a 32-bit int by 32 is undefined. The low 32 bits of both
    // scores are zero, so plain truncation would submit 0 twice instead of the two limits.
    GameSharing::SubmitScore(int64_t{1} << 32, 0);  // would wrap to 0
    GameSharing::SubmitScore(-(int64_t{1} << 40), 0);
    EXPECT_EQ(submitted, (std::vector<int>{INT_MAX, INT_MIN}));
}

TEST_F(HostBridgeCallsTest, CloseAndExternalPathAndCallback) {
    bool exited = false;
    bridge().registerMethod(ReachabilityHelper::kActivityClass, "exitGame", "()V",
                            [&exited](const std::vector<HostValue>&) {
                                exited = true;
                                return HostValue{};
                            });
    ReachabilityHelper::closeAndroidApp();
    EXPECT_TRUE(exited);

    // No method is registered yet, so this is the fallback path.
    EXPECT_EQ(ReachabilityHelper::getExternalPath(), "/sdcard");
    bridge().registerMethod(ReachabilityHelper::kMainActivityClass, "getExternalPath", "()Ljava/lang/String;",
                            [](const std::vector<HostValue>&) -> HostValue { return std::string(); });
    EXPECT_EQ(ReachabilityHelper::getExternalPath(), "/sdcard");  // an empty answer is no answer
    // Registering the same class, name and signature again replaces the earlier fake, so the
    // answer changes from empty to a real path.
    bridge().registerMethod(ReachabilityHelper::kMainActivityClass, "getExternalPath", "()Ljava/lang/String;",
                            [](const std::vector<HostValue>&) -> HostValue { return std::string("/storage/0"); });
    EXPECT_EQ(ReachabilityHelper::getExternalPath(), "/storage/0");

    bridge().registerMethod(GameSharing::kActivityClass, "collectScore", "()I",
                            [](const std::vector<HostValue>&) -> HostValue { return 777; });
    // The callback fetches the score from the host through collectScore and stores it in the
    // static field checked next.
    callCppCallback();
    EXPECT_EQ(GameSharing::localPlayerScore, 777);
}

}  // namespace
