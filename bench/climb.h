// climb — the game booted in-process at the gameplay scene for the long climb (its player is in
// climb_player.h). The course and memory benchmarks drive it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameApp.h"
#include "HelloWorldScene.h"
#include "bench/climb_player.h"
#include "bench/gameplay_boot.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"

namespace bench {

/// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS").
inline double statusMb(const char* key) {
    // The colon in the prefix stops a key from matching a longer one. The kernel gives these
    // values in kB, so a line with 204800 kB returns 200. A missing key or unreadable file returns
    // 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}

/// One game for the process, booted on first use with the frame size and drawing given then.
class ClimbGame {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    static ClimbGame& get(int w = 1920, int h = 1200, bool render = false, const char* backend = "offscreen") {
        static ClimbGame game(w, h, render, backend);
        return game;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    HelloWorld* layer() const { return runningGameLayer(); }
    void frame() { app_.stepFrame(kDt); }
    /// A fresh game, past its intro (the previous one is replaced).
    HelloWorld* newGame() {
        unsigned old = 0;
        if (HelloWorld* g = layer()) {
            old = g->generation;
            g->playEnabled = true;
            g->inputLocked = false;
            g->restart();
        }
        for (int i = 0; i < 600; ++i) {
            frame();
            HelloWorld* g = layer();
            if (g && g->generation != old && g->world && !g->inputLocked) return g;
        }
        return nullptr;
    }

private:
    ClimbGame(int w, int h, bool render, const char* backend) {
        zen::setLogLevel(zen::LogLevel::Warning);
        // An empty folder name means the boot failed, and error_ has already been filled in.
        if (bootGameplay(app_, w, h, render, error_, backend).empty()) return;
        for (int i = 0; i < 600; ++i) {
            // Checked before stepping, so a scene that is already playable is not advanced.
            HelloWorld* g = layer();
            if (g && g->world && !g->inputLocked) {
                ok_ = true;
                return;
            }
            frame();
        }
        error_ = "the gameplay scene never got past its intro";
    }

    GameApp app_;
    std::string error_;
    bool ok_ = false;
};

}  // namespace bench
