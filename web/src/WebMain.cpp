// WebMain — the browser's entry: boots the game like the desktop binary (same host methods, same
// options) and hands the frame loop to the browser, one frame per animation frame. The page
// (web/shell/zorvane.js) mounts the persistent data folder and the asset packs before main runs,
// and is told when progress changed, when the first frame is on screen and when the game quits.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameApp.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBoxOverlay.h"
#include "engine/storage/SettingsStore.h"
#include "host/CommandLine.h"
#include "host/HostMethods.h"
#include "web/src/WebClimb.h"
#include "web/src/WebPlugins.h"
#include "web/src/WebScores.h"

namespace {

constexpr const char* kTag = "Web";
constexpr const char* kAssetDir = "/assets";
constexpr const char* kDataDir = "/zorvane-data";
// Longest step a frame may take: the first frame after a long stall (a debugger, a throttled
// background tab that still ran) must not throw the ball through a wall.
constexpr double kMaxFrameSeconds = 0.25;

// clang-format off
EM_JS(void, pageStoreChanged, (), { if (Module.zorvanePage) Module.zorvanePage.storeChanged(); });
EM_JS(void, pageFirstFrame, (), { if (Module.zorvanePage) Module.zorvanePage.firstFrame(); });
EM_JS(void, pageFramesDone, (int frame), { if (Module.zorvanePage) Module.zorvanePage.framesDone(frame); });
EM_JS(void, pageQuit, (), { if (Module.zorvanePage) Module.zorvanePage.quit(); });
// The window in CSS pixels: the view asks for high-density drawing, so its frame is this times the
// device pixel ratio, and the page's CSS keeps the canvas the size of the window.
EM_JS(int, pageWindowWidth, (), { return Math.max(1, Math.round(window.innerWidth || 1024)); });
EM_JS(int, pageWindowHeight, (), { return Math.max(1, Math.round(window.innerHeight || 768)); });
// clang-format on

struct WebGame {
    zen::Application* app = nullptr;
    host::Options options;
    double lastMs = 0;
    bool shownFirstFrame = false;
    bool stopped = false;
    // Main-thread milliseconds of the last frame (the benchmark reads them).
    double lastFrameMs = 0;
};

WebGame game;

void stopGame() {
    if (game.stopped) return;
    game.stopped = true;
    emscripten_cancel_main_loop();
    web::stopScores();
    game.app->shutdown();  // closes the store: the page copies it to the browser's storage next
    ZLOG_INFO(kTag, "the game has quit");
    pageQuit();
}

// The benchmark's climb: fixed steps of 1/60 s, each timed and recorded.
void climbFrames(int steps) {
    for (int i = 0; i < steps && !game.stopped; ++i) {
        const long f = game.app->getFrameNumber() + 1;
        web::climbBeforeFrame(f);
        const double start = emscripten_get_now();
        game.app->stepFrame(1.0f / 60.0f);
        game.lastFrameMs = emscripten_get_now() - start;
        web::climbAfterFrame(f, game.lastFrameMs);
    }
    game.lastMs = 0;
}

void frame() {
    if (game.stopped) return;
    if (const int steps = web::climbSteps()) {
        climbFrames(steps);
        return;
    }
    const double now = emscripten_get_now();
    double dt = game.options.app.fixedDt;
    if (dt <= 0) dt = game.lastMs > 0 ? std::min((now - game.lastMs) / 1000.0, kMaxFrameSeconds) : 1.0 / 60.0;
    game.lastMs = now;
    game.app->stepFrame(static_cast<float>(dt));
    game.lastFrameMs = emscripten_get_now() - now;
    if (!game.shownFirstFrame) {
        game.shownFirstFrame = true;
        pageFirstFrame();
    }
    zen::Director* director = zen::Director::getInstance();
    if (director->isQuitRequested()) {
        stopGame();
        return;
    }
    const long maxFrames = game.options.app.maxFrames;
    if (maxFrames > 0 && game.app->getFrameNumber() >= maxFrames) {
        // A test's still picture: the loop pauses on this frame until the page resumes it.
        emscripten_pause_main_loop();
        pageFramesDone(static_cast<int>(game.app->getFrameNumber()));
    }
}

zen::InputRouter* router() {
    zen::GLView* view = zen::Director::getInstance()->getOpenGLView();
    return view ? view->getInputRouter() : nullptr;
}

}  // namespace

extern "C" {

/// The page became hidden (0) or visible again (1): the game's background and foreground hooks.
EMSCRIPTEN_KEEPALIVE void zorvane_web_visibility(int visible) {
    if (game.stopped || !game.app) return;
    zen::InputRouter* r = router();
    if (!r) return;
    if (visible) {
        game.lastMs = 0;  // the hidden time is no frame time
        r->focusGained();
    } else {
        r->focusLost();
    }
}

/// The phone's back gesture or the page's back button: the game's back key.
EMSCRIPTEN_KEEPALIVE void zorvane_web_key_back() {
    if (zen::InputRouter* r = game.stopped ? nullptr : router()) {
        r->key(static_cast<int>(zen::KeyCode::Back), true);
        r->key(static_cast<int>(zen::KeyCode::Back), false);
    }
}

/// Main-thread milliseconds the last frame took (stepFrame: events, update, drawing).
EMSCRIPTEN_KEEPALIVE double zorvane_web_frame_stats() {
    return game.lastFrameMs;
}

/// Lets a test's paused loop run `frames` more frames and pause again.
EMSCRIPTEN_KEEPALIVE void zorvane_web_run_frames(int frames) {
    if (game.stopped || frames <= 0) return;
    game.options.app.maxFrames = game.app->getFrameNumber() + frames;
    emscripten_resume_main_loop();
}

}  // extern "C"

int main(int argc, char** argv) {
    host::ParseResult parsed = host::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        // The page only passes options it knows; say what went wrong and play normally.
        ZLOG_ERROR(kTag, "ignoring the page's options: %s", parsed.error.c_str());
        parsed = host::parseCommandLine(1, argv);
    }
    game.options = parsed.options;
    host::Options& options = game.options;
    options.app.assetDir = kAssetDir;
    options.app.dataDir = kDataDir;
    options.app.view.backend = "sdl";
    if (options.app.view.frameWidth == 1024 && options.app.view.frameHeight == 768) {
        // The page's window; the view follows its later resizes and rotations itself.
        options.app.view.frameWidth = pageWindowWidth();
        options.app.view.frameHeight = pageWindowHeight();
    }
    const zen::AppDescription described = GameApp::description();
    zen::applyLogLevelFromEnvironment(described.logLevelVariable.c_str());
    host::setOptions(options);
    if (!GameApp::selectStartScene(options.startScene)) {
        ZLOG_ERROR(kTag, "unknown scene %s; starting normally", options.startScene.c_str());
        GameApp::selectStartScene("");
    }
    host::registerHostMethods();
    web::installPlugins(options.demoAds);
    game.app = zorvaneAppInit(nullptr);
    zen::installMessageBoxOverlay();

    zen::Application::Hooks hooks;
    hooks.beforeLaunch = [] {
        for (const host::Setting& s : game.options.settings) host::storeSetting(s);
        // Every committed write reaches the browser's storage soon after (the page batches them).
        zen::SettingsStore::instance().setAfterCommitHook([] { pageStoreChanged(); });
    };
    web::addScoreHooks(hooks, game.options);
    game.app->setHooks(hooks);
    if (!game.app->boot(options.app)) {
        ZLOG_ERROR(kTag, "the game could not start");
        game.app->shutdown();
        pageQuit();
        return 1;
    }
    // 0 frames per second: the browser's animation frames drive the loop, at the display's rate.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
