// gameplay_boot — boots the game in-process at the gameplay scene (tutorial off) on the offscreen
// backend, with a fresh temporary data folder, for the benchmarks that measure play.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "GameApp.h"
#include "engine/platform/Application.h"
#include "engine/storage/SettingsStore.h"

namespace bench {

/// Boots `app` with a frame of w × h pixels, drawing or not, on a backend ("offscreen", or "sdl" for a
/// window). Returns the data folder (ending with '/'), or an empty string with `error` set.
inline std::string bootGameplay(zen::Application& app, int w, int h, bool render, std::string& error,
                                const char* backend = "offscreen") {
    std::string dir = (std::filesystem::temp_directory_path() / "zorvane-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        error = "no temporary data folder";
        return "";
    }
    GameApp::selectStartScene("game");
    zen::AppOptions o;
    o.view.backend = backend;
    o.view.frameWidth = w;
    o.view.frameHeight = h;
    o.dataDir = dir + "/";
    o.assetDir = ZORVANE_ASSET_DIR;
    o.render = render;
    o.recordAudio = true;
    zen::Application::Hooks hooks;
    hooks.beforeLaunch = [] { zen::SettingsStore::instance().setIntegerForKey("FirstGame", 1); };
    app.setHooks(hooks);
    if (!app.boot(o)) {
        error = std::string("the game did not boot (no GL context on the ") + backend + " backend?)";
        return "";
    }
    return o.dataDir;
}

}  // namespace bench
