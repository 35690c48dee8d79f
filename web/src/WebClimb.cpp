// WebClimb — the benchmark's long climb in the browser (the player of bench/climb_player.h): both halves
// held, let go every 6 s and when "Touch to Continue" shows, steering under a ring that holds the
// course, lives kept topped up. Each frame's main-thread time, the theme it ends in, and the memory
// the game holds are recorded for the page to read.
#include "web/src/WebClimb.h"

#include <emscripten.h>
#include <malloc.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>
#include <vector>

#include "HelloWorldScene.h"
#include "bench/climb_player.h"
#include "engine/platform/Director.h"
#include "engine/render/Texture.h"

namespace web {

namespace {

struct Sample {
    float ms;
    int theme;
};

struct Climb {
    bool on = false;
    int steps = 1;
    std::unique_ptr<bench::ClimbPlayer> player;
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
    HelloWorld* g = bench::runningGameLayer();
    if (!g || !g->world || !g->scrollLayer || !g->boardSprite) return;
    if (!climb.player) climb.player = std::make_unique<bench::ClimbPlayer>(3, 0);
    climb.player->beforeFrame(g, f);
}

void climbAfterFrame(long f, double ms) {
    HelloWorld* g = bench::runningGameLayer();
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
