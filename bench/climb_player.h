// climb_player — the player of the long climb, shared by the native benchmarks and the web climb:
// both halves held, pressed again every 6 s and after a lost ball, steering under a ring that holds
// the course, lives kept topped up, and a course that keeps taking balls cleared away.
#pragma once

#include <vector>

#include "HelloWorldScene.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace bench {

inline constexpr int kLeftFinger = 11, kRightFinger = 12;

/// The running scene's gameplay layer, or null.
inline HelloWorld* runningGameLayer() {
    zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (zen::Node* child : scene->getChildren())
        if (auto* g = dynamic_cast<HelloWorld*>(child)) return g;
    return nullptr;
}

/// Puts finger `id` down (or lifts it) in the middle of its half of the visible area.
inline void touchHalf(int id, bool down) {
    zen::Director* director = zen::Director::getInstance();
    zen::InputRouter* router = director->getOpenGLView()->getInputRouter();
    const zen::Size visible = director->getVisibleSize();
    const zen::Vec2 origin = director->getVisibleOrigin();
    const zen::Vec2 at(origin.x + visible.width * (id == kLeftFinger ? 0.25f : 0.75f),
                       origin.y + visible.height * 0.5f);
    down ? router->touchDownAt(id, at) : router->touchUpAt(id, at);
}

/// Call before every frame; it presses, releases and steers.
class ClimbPlayer {
public:
    explicit ClimbPlayer(int lives = 3, long releasedAt = -100) : releasedAt_(releasedAt), lastLives_(lives) {}
    ~ClimbPlayer() { set(false, false); }
    ClimbPlayer(const ClimbPlayer&) = delete;
    ClimbPlayer& operator=(const ClimbPlayer&) = delete;
    int stuckCleared() const { return stuck_; }

    void beforeFrame(HelloWorld* g, long f) {
        if (g->lives < lastLives_) losses_.push_back(f);
        if (g->lives < 3) g->lives = 3;
        lastLives_ = g->lives;
        while (!losses_.empty() && f - losses_.front() > 120) losses_.erase(losses_.begin());
        if (losses_.size() >= 3) {  // stuck against the course: clear it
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
            if (p.y < 0.65f * h && p.y > -0.1f * h) ring = child;
        }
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
    void set(bool l, bool r) {
        if (left_ != l) touchHalf(kLeftFinger, l);
        if (right_ != r) touchHalf(kRightFinger, r);
        left_ = l;
        right_ = r;
    }

    bool left_ = false, right_ = false;
    long releasedAt_;
    std::vector<long> losses_;
    int lastLives_;
    int stuck_ = 0;
};

}  // namespace bench
