// resetEngineState: whatever one run left in the process-wide services, the next run starts as a
// fresh process would — and what the process owner set up stays.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Math.h"
#include "engine/platform/Director.h"
#include "engine/platform/EngineState.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace zen::test {
namespace {

// Dirties the engine's process-wide services, calls resetEngineState and checks that they are back
// at their starting state. A first reset puts the random series at its start, and four draws from
// it are kept for comparison at the end. Methods registered on the host bridge are the exception:
// they outlive the reset, while the record of calls made to them does not.
TEST(EngineState, ResetLeavesNothingOfThePreviousRunButKeepsTheOwnersSetUp) {
    resetEngineState();
    std::vector<float> fresh;
    for (int i = 0; i < 4; ++i) fresh.push_back(random0To1());

    // A run's leftovers in every service.
    TempDir dir;
    ASSERT_TRUE(SettingsStore::instance().open(dir.file("settings.db")));
    AudioEngine::instance().init("record");
    AudioEngine::instance().playEffect("x.wav");
    showMessageBox("left", "behind");
    // The same reference is used again after the reset, so the bridge must be cleared in place.
    HostBridge& bridge = HostBridge::instance();
    bridge.registerMethod("org/example/Host", "ping", "()V", [](const std::vector<HostValue>&) { return HostValue{}; });
    bridge.callVoid("org/example/Host", "ping", "()V");
    FileUtils::instance().setSearchPaths({dir.path()});
    ViewOptions wide;
    wide.frameWidth = 4000;
    wide.title = "left behind";
    GLView::setDefaultOptions(wide);
    GLContextAttrs shallow;
    shallow.depthBits = 0;
    GLView::setGLContextAttrs(shallow);
    Director::getInstance()->runWithScene(Scene::create());
    Director::getInstance()->drawFrame(0);
    // Makes sure a scene really was running, or the null check after the reset would prove
    // nothing.
    ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
    // One more draw past the four kept, so the series can match again only if the reset restarts
    // it.
    random0To1();

    resetEngineState();

    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_FALSE(SettingsStore::instance().isOpen());
    EXPECT_EQ(AudioEngine::instance().getBackendName(), "record");
    EXPECT_TRUE(AudioEngine::instance().getCalls().empty());
    EXPECT_TRUE(getMessageBoxes().empty());
    EXPECT_TRUE(bridge.getCalls().empty());
    EXPECT_TRUE(bridge.hasMethod("org/example/Host", "ping", "()V")) << "registered methods are the host's";
    EXPECT_TRUE(FileUtils::instance().getSearchPaths().empty());
    // Compared with a freshly made ViewOptions, so the test still holds if the default width
    // changes.
    EXPECT_EQ(GLView::getDefaultOptions().frameWidth, ViewOptions().frameWidth);
    EXPECT_EQ(GLView::getDefaultOptions().title, "");
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, GLContextAttrs().depthBits);
    std::vector<float> again;
    for (int i = 0; i < 4; ++i) again.push_back(random0To1());
    // Exact comparison of floats is right here, as the same series restarted must give identical
    // values.
    EXPECT_EQ(again, fresh) << "the engine's random series starts over";
}

}  // namespace
}  // namespace zen::test
