// HostBridge: registered methods get their arguments; missing ones log, record and answer zero.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/platform/HostBridge.h"

namespace zen::test {
namespace {

// Registers stand-alone lambdas under a class, a method name and a signature, calls them through
// the typed calls of HostBridge, and checks the answers against the log, the list of recorded
// calls and the observer. The bridge is one instance shared by the whole process, so methods and
// records are cleared before and after each test to keep one test's entries out of the next.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge().unregisterAll();
        bridge().clearCalls();
    }
    void TearDown() override {
        bridge().unregisterAll();
        bridge().clearCalls();
        // The observer captures locals of a test by reference, so it must not stay on the shared
        // bridge once the test is over.
        bridge().setCallObserver(nullptr);
    }
    HostBridge& bridge() { return HostBridge::instance(); }
};

TEST_F(HostBridgeTest, MissingMethodsLogOnceEachAndAnswerTheZeroOfTheirType) {
    LogRecorder log;
    const char* cls = "org/zorvane/AppActivity";
    bridge().callVoid(cls, "exitGame", "()V");
    EXPECT_FALSE(bridge().callBool(cls, "isGPGSupported", "()Z"));
    EXPECT_EQ(bridge().callInt(cls, "collectScore", "()I"), 0);
    EXPECT_EQ(bridge().callString("org/zorvane/MainActivity", "getExternalPath", "()Ljava/lang/String;"), "");
    // Four different methods were called, so there are four lines, in call order; index 3 is the
    // MainActivity one.
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "HostBridge: org/zorvane/AppActivity.exitGame()V is not registered");
    EXPECT_EQ(log.lines[3],
              "HostBridge: org/zorvane/MainActivity.getExternalPath()Ljava/lang/String; is not registered");
    ASSERT_EQ(bridge().getCalls().size(), 4u);
    EXPECT_FALSE(bridge().getCalls()[1].handled);
}

TEST_F(HostBridgeTest, RegisteredMethodsGetArgumentsAndAreRecordedInOrder) {
    std::vector<HostValue> seen;
    bridge().registerMethod("A", "openLeaderboard", "(I)V", [&](const std::vector<HostValue>& args) {
        seen = args;
        // A method that calls the host in turn: its call is recorded after this one.
        HostBridge::instance().callVoid("A", "nested", "()V");
        return HostValue{};
    });
    bridge().registerMethod("A", "isGPGSupported", "()Z", [](const auto&) { return HostValue{true}; });
    bridge().registerMethod("A", "collectScore", "()I", [](const auto&) { return HostValue{1234}; });
    std::vector<std::string> observed;
    bridge().setCallObserver([&](const HostBridge::Call& c) { observed.push_back(c.method); });

    // The single argument is 0, so the size of the list is checked as well as the value: a zero
    // alone could also be a default.
    bridge().callVoid("A", "openLeaderboard", "(I)V", {HostValue{0}});
    EXPECT_TRUE(bridge().callBool("A", "isGPGSupported", "()Z"));
    EXPECT_EQ(bridge().callInt("A", "collectScore", "()I"), 1234);
    // Same name, other signature: a different method.
    EXPECT_EQ(bridge().callInt("A", "collectScore", "()J"), 0);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<int>(seen[0]), 0);
    // The outer call is noted before its method runs, which puts "nested" second. Calls without a
    // registered method are observed too, so collectScore appears twice, and index 4 is the
    // unhandled "()J" one.
    EXPECT_EQ(observed, (std::vector<std::string>{"openLeaderboard", "nested", "isGPGSupported", "collectScore",
                                                  "collectScore"}));
    EXPECT_TRUE(bridge().getCalls()[0].handled);
    EXPECT_FALSE(bridge().getCalls()[4].handled);
}

TEST_F(HostBridgeTest, AnAnswerOfTheWrongTypeReadsAsZeroAndIsLogged) {
    // The answer holds text where a bool is asked for; it is not converted, so even "yes" reads as
    // false.
    bridge().registerMethod("A", "isGPGSupported", "()Z", [](const auto&) { return HostValue{std::string("yes")}; });
    LogRecorder log;
    EXPECT_FALSE(bridge().callBool("A", "isGPGSupported", "()Z"));
    EXPECT_EQ(log.countContaining("another type"), 1);
}

}  // namespace
}  // namespace zen::test
