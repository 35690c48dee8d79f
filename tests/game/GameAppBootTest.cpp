// A whole launch on the offscreen backend: display set-up, stored defaults, the external asset
// folder, the chosen first scene, and the background/foreground hooks.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameApp.h"
#include "GameTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"
#include "host/HostMethods.h"

namespace {

// Boots a whole GameApp on a throwaway data folder and checks what the launch left in the engine's
// singletons. SetUp empties the folder, registers the host methods and installs a scene factory
// that remembers the scene it makes; options() then points the app at that folder, with audio
// calls recorded and rendering off. The fixture's tests boot with those options, inspect the
// director, store, file search paths or audio log, and shut the app down. The last test calls the
// entry point directly, without the fixture.
class GameAppBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("zorvane-boot-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        // The fixture's address in the name keeps folders apart, but an address can come round
        // again. A store left over from an earlier run would make this launch look like a later
        // one and change the coin total.
        std::filesystem::remove_all(dataDir);
        zen::HostBridge::instance().unregisterAll();
        host::registerHostMethods();
        // The factory captures this, so TearDown has to clear it before the fixture is destroyed.
        GameApp::setStartSceneFactory([this] {
            startScene = zen::Scene::create();
            return startScene;
        });
    }
    void TearDown() override {
        GameApp::setStartSceneFactory(nullptr);
        zen::HostBridge::instance().unregisterAll();
        std::error_code ec;
        // With an error_code, a failed delete is reported through ec instead of being thrown out
        // of TearDown.
        std::filesystem::remove_all(dataDir, ec);
    }
    zen::AppOptions options(int width, int height) {
        zen::AppOptions o;
        o.view.backend = "offscreen";
        o.view.frameWidth = width;
        o.view.frameHeight = height;
        o.dataDir = dataDir.string();
        o.recordAudio = true;
        o.render = false;
        return o;
    }
    std::filesystem::path dataDir;
    zen::Scene* startScene = nullptr;
};

TEST_F(GameAppBootTest, LaunchSetsUpTheDisplayStoreSearchPathAndFirstScene) {
    GameApp app;
    if (!app.boot(options(1024, 768))) GTEST_SKIP() << "no offscreen GL context";
    zen::Director* director = zen::Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "Vantor");
    EXPECT_EQ(director->getOpenGLView()->getDesignResolutionSize(), zen::Size(2048, 1536));
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    // A 1024 wide frame counts as 1024 * 3 / 4 = 768 high, which is the Medium bucket; its scale
    // is 768 / 1536 = 0.5 of the design height.
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 0.5f);
    const zen::GLContextAttrs attrs = zen::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);

    auto& store = zen::SettingsStore::instance();
    EXPECT_EQ(store.getStringForKey("resolution"), "Medium");
    EXPECT_EQ(store.getIntegerForKey("TotalEarnedCoins"), 105000);  // starting coins and the day's grant

    const auto& paths = zen::FileUtils::instance().getSearchPaths();
    ASSERT_FALSE(paths.empty());
    // The registered host methods supply this path, so it starts in the writable folder rather
    // than at the /sdcard fallback used when the bridge is empty.
    EXPECT_EQ(paths.back(), zen::FileUtils::instance().getWritablePath() + "external/Android/data/" +
                                GameApp::kHostPackage + "/assets");

    app.stepFrame(1.0f / 60);
    EXPECT_EQ(director->getRunningScene(), startScene);
    app.shutdown();
}

TEST_F(GameAppBootTest, TheEngineIsToldTheGamesFolderTitleAndFonts) {
    GameApp app;
    // Progress stays where earlier versions kept it.
    EXPECT_EQ(app.defaultDataDir(), zen::Application::defaultDataDir("zorvane"));
    zen::AppOptions o = options(1024, 768);
    o.assetDir = ZORVANE_ASSET_DIR;  // the fonts are packaged assets
    if (!app.boot(o)) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_EQ(zen::GLView::getDefaultOptions().title, "Zorvane");
    const zen::AppDescription& described = zen::Application::currentDescription();
    for (const std::string& font : {described.titleFont, described.textFont}) {
        EXPECT_FALSE(font.empty());
        EXPECT_TRUE(zen::FileUtils::instance().isFileExist(font)) << font;
    }
    app.shutdown();
}

TEST_F(GameAppBootTest, BackgroundPausesAndForegroundResumes) {
    GameApp app;
    if (!app.boot(options(640, 480))) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_EQ(zen::SettingsStore::instance().getStringForKey("resolution"), "Small");
    auto& audio = zen::AudioEngine::instance();
    // Drops the calls recorded during boot, because the list below is compared exactly and in
    // order.
    audio.clearCalls();

    app.onEnterBackground();
    EXPECT_FALSE(zen::Director::getInstance()->isAnimating());
    app.onEnterForeground();
    EXPECT_TRUE(zen::Director::getInstance()->isAnimating());

    std::vector<std::string> ops;
    for (const auto& call : audio.getCalls()) ops.push_back(call.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"pauseMusic", "stopAllEffects", "resumeMusic"}));
    app.shutdown();
}

// The capture has to exist before the first call: it lowers the log level to Debug as well as
// collecting the lines. A second call must hand back the same app.
TEST(GameAppInit, EntryPointLogsUnderMainAndMakesOneApp) {
    gametest::LogCapture log;
    GameApp* first = zorvaneAppInit(nullptr);
    GameApp* again = zorvaneAppInit(nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    bool logged = false;
    for (const auto& line : log.lines()) logged |= line.tag == "main" && line.level == zen::LogLevel::Debug;
    EXPECT_TRUE(logged);
}

}  // namespace
