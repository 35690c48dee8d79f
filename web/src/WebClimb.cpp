// WebClimb — the benchmark's long climb in the browser (the player of bench/climb_player.h): both halves
// held, let go every 6 s and when "Touch to Continue" shows, steering under a ring that holds the
// course, lives kept topped up. Each frame's main-thread time, the theme it ends in, and the memory
// the game holds are recorded for the page to read.
#include "web/src/WebClimb.h"

#include <emscripten.h>
#include <malloc.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "HelloWorldScene.h"
#include "bench/climb_player.h"
#include "engine/base/FramePhases.h"
#include "engine/platform/Director.h"
#include "engine/render/Texture.h"

namespace web {

namespace {

struct Sample {
    float ms;
    int theme;
    std::array<float, zen::phases::kPhaseCount> phases;  // the frame's milliseconds per loader phase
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
    bool marks = false;  // frames marked in the browser's trace
};

Climb climb;

double wasmMegabytes() {
    return EM_ASM_DOUBLE({ return HEAP8.length; }) / 1048576.0;
}

// A mark in the browser's trace at the start and the end of each timed frame: the benchmark reads the
// thread's CPU clock at both (a wall clock also counts the time the thread was not running).
void markFrame(bool end) {
    if (!climb.marks) return;
    EM_ASM({ console.timeStamp((($0) ? 'climb-end ' : 'climb ') + $1); }, end ? 1 : 0, int(climb.samples.size()));
}

}  // namespace

void startClimb(int steps, bool marks) {
    if (steps < 1) {  // stops it; what it recorded stays for the report
        climb.on = false;
        climb.marks = false;
        zen::phases::setEnabled(false);
        return;
    }
    climb = Climb();
    climb.on = true;
    climb.marks = marks;
    climb.steps = steps;
    // Room for two passes through the themes at once: the record's own growth stays out of the
    // memory it reports.
    climb.samples.reserve(size_t(1) << 17);
    zen::phases::setEnabled(true);
}

int climbSteps() {
    return climb.on ? climb.steps : 0;
}

void climbBeforeFrame(long f) {
    zen::phases::take();  // only the frame's own work counts
    HelloWorld* g = bench::runningGameLayer();
    if (g && g->world && g->scrollLayer && g->boardSprite) {
        if (!climb.player) climb.player = std::make_unique<bench::ClimbPlayer>(3, 0);
        climb.player->beforeFrame(g, f);
    }
    markFrame(false);
}

void climbAfterFrame(long f, double ms) {
    markFrame(true);
    HelloWorld* g = bench::runningGameLayer();
    const int theme = g ? g->theme : 0;
    Sample sample{static_cast<float>(ms), theme, {}};
    const zen::phases::Times spent = zen::phases::take();
    for (size_t i = 0; i < spent.size(); ++i) sample.phases[i] = static_cast<float>(spent[i]);
    climb.samples.push_back(sample);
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
/// the game's own main-thread work (decoding and uploading pictures included). With `marks` each
/// frame is marked in the browser's trace (console.timeStamp) at its start and end; `steps` 0 stops
/// the climb (its report stays).
EMSCRIPTEN_KEEPALIVE void zorvane_web_start_climb(int steps, int draw, int marks) {
    zen::Director::getInstance()->setRenderingEnabled(draw != 0);
    web::startClimb(steps, marks != 0);
}

/// The climb so far as JSON: every frame's milliseconds, theme and time per loader phase, and memory
/// at theme changes.
EMSCRIPTEN_KEEPALIVE const char* zorvane_web_climb_report() {
    static std::string text;
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.SetMaxDecimalPlaces(2);
    w.StartObject();
    w.Key("ms");
    w.StartArray();
    for (const auto& s : web::climb.samples) w.Double(s.ms);
    w.EndArray();
    w.Key("theme");
    w.StartArray();
    for (const auto& s : web::climb.samples) w.Int(s.theme);
    w.EndArray();
    for (size_t p = 0; p < zen::phases::kPhaseCount; ++p) {
        w.Key(zen::phases::name(zen::phases::Phase(p)));
        w.StartArray();
        for (const auto& s : web::climb.samples) w.Double(s.phases[p]);
        w.EndArray();
    }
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
