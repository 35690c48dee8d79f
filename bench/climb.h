// climb — the game booted in-process at the gameplay scene, and the player of the long climb: both
// halves held, pressed again every 6 s and after a lost ball, steering under a ring that holds the
// course, lives kept topped up. The course and memory benchmarks drive it.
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
#include "bench/gameplay_boot.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"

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
    static constexpr int kLeftFinger = 11, kRightFinger = 12;

    static ClimbGame& get(int w = 1920, int h = 1200, bool render = false, const char* backend = "offscreen") {
        static ClimbGame game(w, h, render, backend);
        return game;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Looked up anew each time because a restart replaces the layer. Returns null when there is no
    // running scene or it has no HelloWorld child.
    HelloWorld* layer() const {
        zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (zen::Node* child : scene->getChildren())
            if (auto* g = dynamic_cast<HelloWorld*>(child)) return g;
        return nullptr;
    }
    void frame() { app_.stepFrame(kDt); }
    void touch(int id, bool down) {
        zen::InputRouter* router = zen::Director::getInstance()->getOpenGLView()->getInputRouter();
        const zen::Size visible = zen::Director::getInstance()->getVisibleSize();
        const zen::Vec2 origin = zen::Director::getInstance()->getVisibleOrigin();
        // Each finger stays at mid-height, a quarter or three quarters across: x = 480 or 1440 in
        // a visible width of 1920 with a zero origin.
        const zen::Vec2 at(origin.x + visible.width * (id == kLeftFinger ? 0.25f : 0.75f),
                           origin.y + visible.height * 0.5f);
        down ? router->touchDownAt(id, at) : router->touchUpAt(id, at);
    }
    /// A fresh game, past its intro (the previous one is replaced).
    HelloWorld* newGame() {
        unsigned old = 0;
        if (HelloWorld* g = layer()) {
            old = g->generation;
            g->playEnabled = true;
            g->inputLocked = false;
            g->restart();
        }
        // Allows 600 frames, ten seconds of game time, before giving up with null.
        for (int i = 0; i < 600; ++i) {
            frame();
            HelloWorld* g = layer();
            // The old layer may still be running for some frames after restart(), so a changed
            // generation is required as well as a built world and unlocked input.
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

/// The climb's player: call before every frame; it presses, releases and steers.
class ClimbPlayer {
public:
    // Bound to one game layer. After newGame() the old layer is gone and a new player has to be
    // made.
    ClimbPlayer(ClimbGame& game, HelloWorld* g) : game_(game), g_(g), lastLives_(g->lives) {}
    // Lifts both fingers so that no touch stays held for whoever drives the game next.
    ~ClimbPlayer() { set(false, false); }
    int stuckCleared() const { return stuck_; }

    // Expects f to rise by one per call, as the timers here count frames.
    void beforeFrame(int f) {
        HelloWorld* g = g_;
        // Compared before the top-up. lastLives_ is stored after it, so a refill is not mistaken
        // for a change.
        if (g->lives < lastLives_) losses_.push_back(f);
        if (g->lives < 3) g->lives = 3;
        lastLives_ = g->lives;
        while (!losses_.empty() && f - losses_.front() > 120) losses_.erase(losses_.begin());
        // Three losses within 120 frames count as being stuck, and the course is cleared. Losses
        // at frames 10, 60 and 125 qualify; with the last at 131 the first is 121 frames old and
        // has been dropped.
        if (losses_.size() >= 3) {
            g->clearCourseItems();
            g->bodiesToRemove.clear();
            losses_.clear();
            ++stuck_;
        }
        const bool waiting = g->messageLabel && g->messageLabel->getString() == "Touch to Continue";
        const zen::Node* ring = nullptr;
        const float h = g->screenSize.height, w = g->screenSize.width;
        for (zen::Node* child : g->scrollLayer->getChildren()) {
            if (child->getName() != "ring") continue;
            const zen::Vec2 p = g->scrollLayer->convertToWorldSpace(child->getPosition());
            // Only rings from just below the screen up to 65% of its height matter. If several
            // qualify, the last child wins.
            if (p.y < 0.65f * h && p.y > -0.1f * h) ring = child;
        }
        // Releases after a lost ball or 360 frames since the last release. The press then waits
        // two frames, so the game sees the fingers up in between.
        if ((left_ || right_) && (waiting || f - releasedAt_ >= 360)) {
            set(false, false);
            releasedAt_ = f;
        } else if (f - releasedAt_ >= 2) {
            if (ring && !waiting) {
                const float dx =
                    g->scrollLayer->convertToWorldSpace(ring->getPosition()).x - g->boardSprite->getPositionX();
                set(dx<-0.04f * w, dx> 0.04f * w);
            } else {
                set(true, true);
            }
        }
    }

private:
    // Sends only changes, so a held finger is not pressed twice.
    void set(bool l, bool r) {
        if (left_ != l) game_.touch(ClimbGame::kLeftFinger, l);
        if (right_ != r) game_.touch(ClimbGame::kRightFinger, r);
        left_ = l;
        right_ = r;
    }

    ClimbGame& game_;
    HelloWorld* g_;
    bool left_ = false, right_ = false;
    // Starts in the past so that frame 0 may press at once. The first timed release is then due at
    // frame 260.
    int releasedAt_ = -100;
    std::vector<int> losses_;
    int lastLives_;
    int stuck_ = 0;
};

}  // namespace bench
