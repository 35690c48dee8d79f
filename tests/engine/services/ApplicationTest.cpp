// Application: the loop on a manual clock, its hooks and quitting, the data folder, and the
// background / foreground hooks driven by window focus.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ServicesTestSupport.h"
#include "driver/AppDriver.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/storage/FileUtils.h"

namespace zen::test {
namespace {

// Runs Application end to end with an offscreen view and checks what its loop, hooks and shutdown
// leave behind. LoopApp makes its view and scene in onLaunched, and the scene's scheduled tick
// stores the dt it is given, so the tests can read the clock back after the run. Some tests let
// run() own the whole loop, others step it through AppDriver, and one pairs boot() with shutdown()
// by hand. Environment variables, the log level and the Director are shared by the process, so the
// tests that change the first two put them back.
class LoopApp : public Application {
public:
    explicit LoopApp(AppDescription description = {}) : Application(std::move(description)) {}
    bool makeView = true;
    // Counts ticks recorded in dts; 0 means the scene never ends the loop itself.
    int quitAtFrame = 0;
    bool onLaunched() override {
        Director* director = Director::getInstance();
        if (makeView) {
            GLView* view = GLView::create("loop");
            if (!view) return false;
            director->setOpenGLView(view);
        }
        Scene* scene = Scene::create();
        scene->schedule(
            [this](float dt) {
                dts.push_back(dt);
                // With quitAtFrame 3, the third push makes the size 3 and end() is called from
                // inside that tick. The equality test keeps later ticks from calling it again.
                if (quitAtFrame && static_cast<int>(dts.size()) == quitAtFrame) Director::getInstance()->end();
            },
            "tick");
        director->runWithScene(scene);
        return true;
    }
    void onEnterBackground() override { ++backgrounds; }
    void onEnterForeground() override { ++foregrounds; }
    std::vector<float> dts;
    int backgrounds = 0, foregrounds = 0;
};

// Leaves maxFrames and fixedDt to the caller. The afterDraw hook still fires with render off, as
// the first test shows.
AppOptions headless(const std::string& dataDir) {
    AppOptions o;
    o.view.backend = "offscreen";
    o.view.frameWidth = 320;
    o.view.frameHeight = 240;
    o.dataDir = dataDir;
    o.render = false;
    return o;
}

TEST(Application, RunsFixedFramesWithTheManualClockAndItsHooks) {
    TempDir dir;
    LoopApp app;
    std::vector<long> before, drawn;
    int launches = 0, shutdowns = 0;
    Application::Hooks hooks;
    hooks.beforeLaunch = [&] { ++launches; };
    hooks.beforeFrame = [&](long f) { before.push_back(f); };
    hooks.afterDraw = [&](long f) { drawn.push_back(f); };
    hooks.beforeShutdown = [&] {
        ++shutdowns;
        EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);  // nothing torn down yet
    };
    app.setHooks(hooks);
    AppOptions o = headless(dir.file("data"));
    o.maxFrames = 5;
    // 0.25 is exact in both double and float, so no rounding creeps in between the option and the
    // recorded dt.
    o.fixedDt = 0.25;
    EXPECT_EQ(app.run(o), 0);
    EXPECT_EQ(before, (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(drawn, before);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(shutdowns, 1);
    // Without this the loop below would pass on an empty list, hiding a tick that never ran.
    ASSERT_FALSE(app.dts.empty());
    for (float dt : app.dts) EXPECT_FLOAT_EQ(dt, 0.25f);
    // The scene was still there in beforeShutdown, so it must have been torn down between that
    // hook and the return of run().
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/settings.db")));
    EXPECT_EQ(FileUtils::instance().getWritablePath(), dir.file("data/"));
}

TEST(Application, TheGameEndingTheLoopQuitsEarly) {
    TempDir dir;
    LoopApp app;
    app.quitAtFrame = 3;
    AppOptions o = headless(dir.path());
    // Only a ceiling, so that the test still finishes if end() has no effect.
    o.maxFrames = 100;
    o.fixedDt = 0.01;
    EXPECT_EQ(app.run(o), 0);
    // The loop may give one more tick after the one that asked to quit, hence 4 and not 3.
    EXPECT_LE(app.dts.size(), 4u);
}

TEST(Application, AViewIsMadeWhenTheLaunchHookMadeNone) {
    LoopApp app;
    app.makeView = false;
    // Declared after app, so it is destroyed first, while app is still alive.
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    EXPECT_NE(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_TRUE(driver.logged("made no GL view"));
}

TEST(Application, TheDescriptionNamesTheWindowAndTheLogVariable) {
    const LogLevel before = getLogLevel();
    // Set before the app is constructed, because the level is expected to change in the
    // constructor, ahead of boot().
    setenv("ZEN_TEST_APP_LOG", "error", 1);
    AppDescription described;
    described.name = "Tester";
    described.logLevelVariable = "ZEN_TEST_APP_LOG";
    {
        // Lives in its own block so that its destruction can be observed: the current description
        // must then fall back to the default one.
        LoopApp app(described);
        EXPECT_EQ(getLogLevel(), LogLevel::Error);
        EXPECT_EQ(Application::currentDescription().name, "Tester");
        TempDir dir;
        ASSERT_TRUE(app.boot(headless(dir.path())));
        EXPECT_EQ(GLView::getDefaultOptions().title, "Tester");  // no title asked for: the name
        // The same app is booted twice, with a shutdown in between, to show that the second boot
        // takes its own title.
        app.shutdown();
        AppOptions titled = headless(dir.path());
        titled.view.title = "Other";
        ASSERT_TRUE(app.boot(titled));
        EXPECT_EQ(GLView::getDefaultOptions().title, "Other");
        app.shutdown();
    }
    EXPECT_EQ(Application::currentDescription().name, AppDescription().name);
    unsetenv("ZEN_TEST_APP_LOG");
    setLogLevel(before);
}

TEST(Application, DataFolderFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; from here on saved serves
    // only as a test for null.
    const std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(Application::defaultDataDir("somegame"), "/somewhere/data/somegame");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(Application::defaultDataDir("somegame"), home + "/.local/share/somegame");
    }
    if (saved)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(Application, LosingAndRegainingFocusCallsTheBackgroundAndForegroundHooksOnce) {
    LoopApp app;
    AppDriver driver(app);
    ASSERT_TRUE(driver.booted());
    auto push = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        // SDL copies the event into its queue, so a local variable is enough.
        SDL_PushEvent(&e);
    };
    // Focus loss and minimising arrive in the same frame, yet they amount to a single move to the
    // background.
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_MINIMIZED);
    driver.advance();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 0);
    push(SDL_WINDOWEVENT_RESTORED);  // still without focus
    driver.advance();
    EXPECT_EQ(app.foregrounds, 0);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    driver.advance();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

}  // namespace
}  // namespace zen::test
