// WebClimb — the benchmark's long climb in the browser (the player of bench/climb.h): both halves
// held, let go every 6 s and when "Touch to Continue" shows, steering under a ring that holds the
// course, lives kept topped up. Each frame's main-thread time, the theme it ends in, and the memory
// the game holds are recorded for the page to read.
#include "web/src/WebClimb.h"

#include <emscripten.h>
#include <malloc.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "HelloWorldScene.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace web {

namespace {

constexpr int kLeftFinger = 11, kRightFinger = 12;

HelloWorld* gameLayer() {
    zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (zen::Node* child : scene->getChildren())
        if (auto* g = dynamic_cast<HelloWorld*>(child)) return g;
    return nullptr;
}

struct Sample {
    float ms;
    int theme;
};

struct Climb {
    bool on = false;
    int steps = 1;
    bool left = false, right = false;
    long releasedAt = 0;
    int lastLives = 3;
    std::vector<long> losses;
    std::vector<Sample> samples;
    // Memory at each theme change: bytes the allocator holds, the wasm memory, texture pixels.
    struct Memory {
        long frame;
        int theme;
        double heapMb, wasmMb, textureMb;
    };
    std::vector<Memory> memory;
    int lastTheme = 0;
};

Climb climb;

void touch(int id, bool down) {
    zen::Director* director = zen::Director::getInstance();
    zen::InputRouter* router = director->getOpenGLView()->getInputRouter();
    const zen::Size visible = director->getVisibleSize();
    const zen::Vec2 origin = director->getVisibleOrigin();
    const zen::Vec2 at(origin.x + visible.width * (id == kLeftFinger ? 0.25f : 0.75f),
                       origin.y + visible.height * 0.5f);
    down ? router->touchDownAt(id, at) : router->touchUpAt(id, at);
}

void hold(bool l, bool r) {
    if (climb.left != l) touch(kLeftFinger, l);
    if (climb.right != r) touch(kRightFinger, r);
    climb.left = l;
    climb.right = r;
}

double wasmMegabytes() {
    return EM_ASM_DOUBLE({ return HEAP8.length; }) / 1048576.0;
}

}  // namespace

void startClimb(int steps) {
    climb = Climb();
    climb.on = true;
    climb.steps = steps < 1 ? 1 : steps;
}

int climbSteps() {
    return climb.on ? climb.steps : 0;
}

void climbBeforeFrame(long f) {
    HelloWorld* g = gameLayer();
    if (!g || !g->world || !g->scrollLayer || !g->boardSprite) return;
    if (g->lives < climb.lastLives) climb.losses.push_back(f);
    if (g->lives < 3) g->lives = 3;
    climb.lastLives = g->lives;
    while (!climb.losses.empty() && f - climb.losses.front() > 120) climb.losses.erase(climb.losses.begin());
    if (climb.losses.size() >= 3) {  // stuck against the course: clear it, as the native climb does
        g->clearCourseItems();
        g->bodiesToRemove.clear();
        climb.losses.clear();
    }
    const bool waiting = g->messageLabel && g->messageLabel->getString() == "Touch to Continue";
    const zen::Node* ring = nullptr;
    const float h = g->screenSize.height, w = g->screenSize.width;
    for (zen::Node* child : g->scrollLayer->getChildren()) {
        if (child->getName() != "ring") continue;
        const zen::Vec2 p = g->scrollLayer->convertToWorldSpace(child->getPosition());
        if (p.y < 0.65f * h && p.y > -0.1f * h) ring = child;
    }
    if ((climb.left || climb.right) && (waiting || f - climb.releasedAt >= 360)) {
        hold(false, false);
        climb.releasedAt = f;
    } else if (f - climb.releasedAt >= 2) {
        if (ring && !waiting) {
            const float dx =
                g->scrollLayer->convertToWorldSpace(ring->getPosition()).x - g->boardSprite->getPositionX();
            hold(dx<-0.04f * w, dx> 0.04f * w);
        } else {
            hold(true, true);
        }
    }
}

void climbAfterFrame(long f, double ms) {
    HelloWorld* g = gameLayer();
    const int theme = g ? g->theme : 0;
    climb.samples.push_back({static_cast<float>(ms), theme});
    if (theme != climb.lastTheme) {
        climb.lastTheme = theme;
        const struct mallinfo info = mallinfo();
        climb.memory.push_back(
            {f, theme, info.uordblks / 1048576.0, wasmMegabytes(), zen::Texture2D::liveBytes() / 1048576.0});
    }
}

}  // namespace web

extern "C" {

/// Starts the long climb (the running scene must be the game), `steps` game frames of 1/60 s per
/// animation frame (a long climb in less time; each frame is still timed on its own). With `draw`
/// 0 the frames are not drawn: a software GL's waits then stay out of the frame times, which are
/// the game's own main-thread work (decoding and uploading pictures included).
EMSCRIPTEN_KEEPALIVE void zorvane_web_start_climb(int steps, int draw) {
    zen::Director::getInstance()->setRenderingEnabled(draw != 0);
    web::startClimb(steps);
}

/// The climb so far as JSON: every frame's milliseconds and theme, and memory at theme changes.
EMSCRIPTEN_KEEPALIVE const char* zorvane_web_climb_report() {
    static std::string text;
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("ms");
    w.StartArray();
    for (const auto& s : web::climb.samples) w.Double(s.ms);
    w.EndArray();
    w.Key("theme");
    w.StartArray();
    for (const auto& s : web::climb.samples) w.Int(s.theme);
    w.EndArray();
    w.Key("memory");
    w.StartArray();
    for (const auto& m : web::climb.memory) {
        w.StartObject();
        w.Key("frame");
        w.Int64(m.frame);
        w.Key("theme");
        w.Int(m.theme);
        w.Key("heapMb");
        w.Double(m.heapMb);
        w.Key("wasmMb");
        w.Double(m.wasmMb);
        w.Key("textureMb");
        w.Double(m.textureMb);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    text = out.GetString();
    return text.c_str();
}

}  // extern "C"
