// bench_gameplay_frame — what one displayed gameplay frame costs: the game booted in-process on the
// offscreen backend at 1920 × 1200 (the High picture bucket), straight into the gameplay scene with
// the tutorial done (FirstGame = 1), both halves held so the course scrolls. Each frame is split:
//
//   sim_ms     director frame without drawing: actions, the scheduler tick (the frame step runs
//              twice), the main-thread queue, the autorelease pool
//   visit_ms   visiting the running scene (transforms, quads queued)
//   draw_ms    Renderer::render() plus glFinish (sorting, upload, GL calls, llvmpipe rasterising)
//   render_ms  visit_ms + draw_ms;  frame_ms = sim_ms + render_ms;  present_ms = the buffer swap
//   sim_cpu_ms this thread's CPU time in the simulation; draw_cpu_ms the whole process's CPU time
//              in the draw (llvmpipe's threads included): work done, steady under machine load
//   frame_cpu_ms       the whole process's CPU time over sim + visit + draw;  main_cpu_ms this
//                      thread's share of it (the engine's own work, llvmpipe's threads left out)
//   draw_calls, vertices, quads (Renderer::getStats, mean per frame; draw_calls_max the worst frame)
//   gl_calls   GL calls the renderer made, mean per frame (each is a WebGL call in the browser)
//   clear_left_out     share of frames whose clear was not needed (opaque pictures hid every pixel)
//   fill_screens       screens of pixels one frame draws (the renderer's per-draw log);
//                      fill_screens_uncut the same frame with the hidden-fill cuts off
//   picture_ratio_cpu  the headline: frame_cpu_ms / BM_PictureLayer's frame_cpu_ms, both measured in
//                      this process (goal: at most 1.2). A frame whose background is a frame-sized
//                      picture read from memory cannot cost less than drawing that picture.
//
// BM_PictureLayer is one frame of the bare loop drawing a single frame-sized picture, opaque and
// texel for pixel, as the game's background is: its texels come from memory, where the atlas of
// the layers above stays in the cache (a second layer of the same picture reads it from the cache
// too, so this one is a whole frame, not a slope). It runs first: the gameplay frame divides by it.
//
// BM_FullScreenLayers draws K full-screen textured blended layers from one cache-resident atlas in
// one call (the reference kit's fill figure) on the same context: the slope between K = 1 and K = 2
// is one such layer. For comparison with the kit only: no atlas layer reads its texels from memory
// as the game's background does, so it sets no goal.
//
// BM_HiddenFillCut alternates gameplay frames with the renderer's hidden-fill cuts on and off
// (Renderer::setHiddenSurfaceRemoval): quads_on / quads_off a frame, main_cpu_ms_on / _off this
// thread's CPU time a frame, frame_cpu_ms_on / _off the whole process's, fill_screens_on / _off
// (from one more frame each).
//
// The bare GLES 2 loop at 1,000 sprites (bare_quad_loop.h) runs on the same context and frame size
// in the same process, so both figures come from the same machine load. Counters also carry the core
// count and LP_NUM_THREADS (0 when unset: llvmpipe then picks its thread count itself).
//
// ZORVANE_BENCH_CUT_COST=PER_TILE,PER_PART sets the renderer's cut costs (CutCost) for the run.
// ZORVANE_BENCH_BATCHES=1 in the environment prints, for the last measured frame, every draw call
// with its texture and quad count (to see why a frame needs the calls it does).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameApp.h"
#include "HelloWorldScene.h"
#include "bench/bare_quad_loop.h"
#include "bench/gameplay_boot.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

#ifndef ZORVANE_ASSET_DIR
#define ZORVANE_ASSET_DIR ""
#endif

using namespace zen;
using Clock = std::chrono::steady_clock;

namespace {

// 1920 × 1200 (above 1080 pixels high: the High bucket) unless ZORVANE_BENCH_FRAME=WxH picks
// another (1024x768: Medium, 640x480: Small).
int frameSize(bool height) {
    int w = 1920, h = 1200;
    if (const char* v = std::getenv("ZORVANE_BENCH_FRAME")) {
        int fw = 0, fh = 0;
        if (std::sscanf(v, "%dx%d", &fw, &fh) == 2 && fw > 0 && fh > 0) w = fw, h = fh;
    }
    return height ? h : w;
}
const int kFrameW = frameSize(false), kFrameH = frameSize(true);
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmupFrames = 120;  // two seconds of holding both halves before measuring
constexpr int kMeasuredFrames = 600;
constexpr int kLeftFinger = 11, kRightFinger = 12;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time in ms: this thread's, or the whole process's (llvmpipe's rasteriser threads included).
// Unlike wall time it barely moves when other jobs load the machine.
double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double gPictureFrameCpuMs = 0;  // BM_PictureLayer's CPU time a frame, once it has run

HelloWorld* gameLayer() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* g = dynamic_cast<HelloWorld*>(child)) return g;
    return nullptr;
}

struct FrameTimes {
    double sim = 0, visit = 0, draw = 0, present = 0;
    double simCpu = 0, drawCpu = 0, mainCpu = 0, frameCpu = 0;
    unsigned drawCalls = 0, vertices = 0, quads = 0, clearsLeftOut = 0, glCalls = 0;
};

// The game booted once for the whole process; the bare loop borrows its GL context.
class GameEnv {
public:
    static GameEnv& get() {
        static GameEnv* env = new GameEnv();  // left alive: teardown order at exit is not measured
        return *env;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // One displayed frame as Application::stepFrame runs it, with each part timed.
    FrameTimes frame() {
        Director* director = Director::getInstance();
        GLView* view = director->getOpenGLView();
        Renderer* renderer = director->getRenderer();
        FrameTimes t;
        view->pollEvents();

        auto start = Clock::now();
        const double mainCpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), frameCpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        double cpu = mainCpu0;
        director->setRenderingEnabled(false);
        director->drawFrame(kDt);
        director->setRenderingEnabled(true);
        t.sim = msSince(start);
        t.simCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu;

        start = Clock::now();
        const Size visible = director->getVisibleSize();
        const Vec2 origin = director->getVisibleOrigin();
        renderer->setProjection(Mat4::orthographic(origin.x, origin.x + visible.width, origin.y,
                                                   origin.y + visible.height, -1024.0f, 1024.0f));
        renderer->beginFrame();
        renderer->clearWithNextRender(Color4F(0, 0, 0, 1));  // as the director does without bars
        VisitContext context;
        if (Scene* scene = director->getRunningScene()) scene->visit(*renderer, context);
        t.visit = msSince(start);

        start = Clock::now();
        cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        renderer->render();
        finishPendingRenderTargetWork();
        glFinish();
        renderer->endFrame();
        t.draw = msSince(start);
        t.drawCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu;
        t.mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpu0;
        t.frameCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - frameCpu0;
        t.drawCalls = renderer->getStats().drawCalls;
        t.glCalls = renderer->getStats().glCalls;
        t.vertices = renderer->getStats().vertices;
        t.quads = renderer->getStats().quads;
        t.clearsLeftOut = renderer->getStats().clearLeftOut ? 1 : 0;

        start = Clock::now();
        view->swapBuffers();
        t.present = msSince(start);
        return t;
    }

    // Puts both fingers down; `lift` first raises them (to press again after the game stopped).
    void holdBoth(bool lift = false) {
        InputRouter* router = Director::getInstance()->getOpenGLView()->getInputRouter();
        const Size visible = Director::getInstance()->getVisibleSize();
        const Vec2 origin = Director::getInstance()->getVisibleOrigin();
        const float y = origin.y + visible.height / 2;
        if (lift) {
            router->touchUpAt(kLeftFinger, Vec2(origin.x + visible.width * 0.25f, y));
            router->touchUpAt(kRightFinger, Vec2(origin.x + visible.width * 0.75f, y));
        }
        router->touchDownAt(kLeftFinger, Vec2(origin.x + visible.width * 0.25f, y));
        router->touchDownAt(kRightFinger, Vec2(origin.x + visible.width * 0.75f, y));
    }

private:
    GameEnv() {
        setLogLevel(LogLevel::Warning);
        dataDir_ = bench::bootGameplay(app_, kFrameW, kFrameH, true, error_);
        if (dataDir_.empty()) return;
        // ZORVANE_BENCH_CUT_COST=PER_TILE,PER_PART tries other costs for the hidden-fill cuts.
        if (const char* v = std::getenv("ZORVANE_BENCH_CUT_COST")) {
            CutCost cost;
            if (std::sscanf(v, "%f,%f", &cost.perTile, &cost.perPart) == 2)
                Director::getInstance()->getRenderer()->setCutCost(cost);
        }
        // 0.5 s to the build, then 0.7 s of "Go" before touches count.
        for (int i = 0; i < 600; ++i) {
            HelloWorld* g = gameLayer();
            if (g && g->world && !g->inputLocked) break;
            app_.stepFrame(kDt);
        }
        HelloWorld* g = gameLayer();
        if (!g || !g->world || g->inputLocked) {
            error_ = "the gameplay scene never got past its intro";
            return;
        }
        holdBoth();
        for (int i = 0; i < kWarmupFrames; ++i) frame();
        ok_ = true;
    }

    GameApp app_;
    std::string dataDir_;
    std::string error_;
    bool ok_ = false;
};

int envInt(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

void addMachineCounters(benchmark::State& state) {
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
    state.counters["LP_NUM_THREADS"] = envInt("LP_NUM_THREADS");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

// One more frame with the renderer's batch log on: every draw call, and how many screens of
// pixels each one covers (the fill llvmpipe has to do).
void printBatches(GameEnv& env) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<BatchRecord> log;
    renderer->setBatchLog(&log);
    env.frame();
    renderer->setBatchLog(nullptr);
    double total = 0;
    std::fprintf(stderr, "%-4s %-44s %-11s %6s %8s %s\n", "call", "texture", "size", "quads", "screens", "blend");
    for (size_t i = 0; i < log.size(); ++i) {
        const BatchRecord& r = log[i];
        std::string name = r.texturePath.empty() ? "(generated)" : r.texturePath;
        if (name.size() > 44) name = "..." + name.substr(name.size() - 41);
        const std::string size = std::to_string(r.textureWidth) + "x" + std::to_string(r.textureHeight);
        std::fprintf(stderr, "%-4zu %-44s %-11s %6u %8.3f %04x/%04x%s\n", i + 1, name.c_str(), size.c_str(), r.quads,
                     r.screens, r.blend.src, r.blend.dst, r.customProgram ? " own program" : "");
        total += r.screens;
    }
    std::fprintf(stderr, "%zu calls, %.2f screens of fill\n", log.size(), total);
}

// Screens of pixels one more frame draws (from the renderer's per-draw log), with the hidden-fill
// cuts on or off.
double frameFill(GameEnv& env, bool cuts) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<BatchRecord> log;
    renderer->setBatchLog(&log);
    renderer->setHiddenSurfaceRemoval(cuts);
    env.frame();
    renderer->setHiddenSurfaceRemoval(true);
    renderer->setBatchLog(nullptr);
    double total = 0;
    for (const BatchRecord& r : log) total += r.screens;
    return total;
}

void BM_GameplayFrame(benchmark::State& state) {
    GameEnv& env = GameEnv::get();
    if (!env.ok()) {
        state.SkipWithError(env.error().c_str());
        return;
    }
    std::vector<FrameTimes> frames;
    frames.reserve(kMeasuredFrames);
    for (auto _ : state) {
        HelloWorld* g = gameLayer();
        if (!g || g->gameStopped) env.holdBoth(true);
        frames.push_back(env.frame());
    }
    const double n = double(frames.size());
    FrameTimes sum;
    unsigned maxCalls = 0;
    std::vector<double> whole;
    for (const FrameTimes& f : frames) {
        sum.sim += f.sim, sum.visit += f.visit, sum.draw += f.draw, sum.present += f.present;
        sum.simCpu += f.simCpu, sum.drawCpu += f.drawCpu, sum.mainCpu += f.mainCpu, sum.frameCpu += f.frameCpu;
        sum.drawCalls += f.drawCalls, sum.vertices += f.vertices, sum.quads += f.quads, sum.glCalls += f.glCalls;
        sum.clearsLeftOut += f.clearsLeftOut;
        maxCalls = std::max(maxCalls, f.drawCalls);
        whole.push_back(f.sim + f.visit + f.draw);
    }
    std::sort(whole.begin(), whole.end());
    std::vector<double> sims;
    for (const FrameTimes& f : frames) sims.push_back(f.sim);
    std::sort(sims.begin(), sims.end());
    state.counters["sim_ms"] = sum.sim / n;
    state.counters["sim_p95_ms"] = sims[size_t(0.95 * (n - 1))];
    state.counters["visit_ms"] = sum.visit / n;
    state.counters["sim_cpu_ms"] = sum.simCpu / n;
    state.counters["draw_ms"] = sum.draw / n;
    state.counters["draw_cpu_ms"] = sum.drawCpu / n;
    state.counters["render_ms"] = (sum.visit + sum.draw) / n;
    state.counters["frame_ms"] = (sum.sim + sum.visit + sum.draw) / n;
    state.counters["frame_p95_ms"] = whole[size_t(0.95 * (n - 1))];
    state.counters["present_ms"] = sum.present / n;
    state.counters["frame_cpu_ms"] = sum.frameCpu / n;
    state.counters["main_cpu_ms"] = sum.mainCpu / n;
    if (gPictureFrameCpuMs > 0) state.counters["picture_ratio_cpu"] = sum.frameCpu / n / gPictureFrameCpuMs;
    state.counters["quads"] = double(sum.quads) / n;
    state.counters["draw_calls"] = double(sum.drawCalls) / n;
    state.counters["draw_calls_max"] = maxCalls;
    state.counters["gl_calls"] = double(sum.glCalls) / n;
    state.counters["vertices"] = double(sum.vertices) / n;
    state.counters["clear_left_out"] = double(sum.clearsLeftOut) / n;  // share of frames
    addMachineCounters(state);
    if (std::getenv("ZORVANE_BENCH_BATCHES")) printBatches(env);
    state.counters["fill_screens"] = frameFill(env, true);
    state.counters["fill_screens_uncut"] = frameFill(env, false);
    state.counters["frame_w"] = kFrameW;
    state.counters["frame_h"] = kFrameH;
    if (HelloWorld* g = gameLayer()) {
        state.SetLabel("score " + std::to_string(int(g->score)) + ", lives " + std::to_string(g->lives) +
                       (g->gameStopped ? ", stopped" : ", playing"));
    }
}

// The game booted for the bare loop to borrow its context; false (the run skipped) when it is not.
bool gameReady(benchmark::State& state) {
    GameEnv& env = GameEnv::get();
    if (!env.ok()) state.SkipWithError(env.error().c_str());
    return env.ok();
}

// Times the bare loop's frames after a first one (its upload): wall and whole-process CPU ms a
// frame; returns the CPU figure.
double timeBareLoop(benchmark::State& state, bench::BareQuadLoop& loop) {
    loop.frame();
    const auto start = Clock::now();
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) loop.frame();
    const double frameCpu = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu) / double(state.iterations());
    state.counters["frame_ms"] = msSince(start) / double(state.iterations());
    state.counters["frame_cpu_ms"] = frameCpu;
    Director::getInstance()->getRenderer()->invalidateStateCache();
    return frameCpu;
}

// The reference on the game's own context and frame size.
void BM_BareGLES2(benchmark::State& state) {
    if (!gameReady(state)) return;
    const int sprites = int(state.range(0));
    bench::BareQuadLoop loop(sprites, kFrameW, kFrameH);
    timeBareLoop(state, loop);
    state.counters["draw_calls"] = 1;
    state.counters["sprites"] = sprites;
    addMachineCounters(state);
}

// K full-screen blended layers from the bare loop on the same context and frame size.
void BM_FullScreenLayers(benchmark::State& state) {
    if (!gameReady(state)) return;
    bench::BareQuadLoop loop(int(state.range(0)), kFrameW, kFrameH, true);
    timeBareLoop(state, loop);
    state.counters["layers"] = double(state.range(0));
}

// One frame of a frame-sized opaque picture, texel for pixel, from the bare loop.
void BM_PictureLayer(benchmark::State& state) {
    if (!gameReady(state)) return;
    bench::BareQuadLoop loop(1, kFrameW, kFrameH, true, true);
    gPictureFrameCpuMs = timeBareLoop(state, loop);
}

// Gameplay frames with the hidden-fill cuts on and off in turn, so both see the same course and load.
void BM_HiddenFillCut(benchmark::State& state) {
    GameEnv& env = GameEnv::get();
    if (!env.ok()) return state.SkipWithError(env.error().c_str());
    Renderer* renderer = Director::getInstance()->getRenderer();
    FrameTimes sum[2];
    double fill[2] = {0, 0};
    int count[2] = {0, 0};
    bool cuts = true;
    for (auto _ : state) {
        HelloWorld* g = gameLayer();
        if (!g || g->gameStopped) env.holdBoth(true);
        renderer->setHiddenSurfaceRemoval(cuts);
        const FrameTimes f = env.frame();
        FrameTimes& s = sum[cuts];
        s.mainCpu += f.mainCpu, s.frameCpu += f.frameCpu, s.quads += f.quads;
        ++count[cuts];
        cuts = !cuts;
    }
    renderer->setHiddenSurfaceRemoval(true);
    // Fill from one more frame each (the per-draw log costs time of its own, so not while timing).
    fill[1] = frameFill(env, true);
    fill[0] = frameFill(env, false);
    for (int on = 0; on < 2; ++on) {
        const char* suffix = on ? "_on" : "_off";
        const double n = std::max(1, count[on]);
        state.counters[std::string("quads") + suffix] = double(sum[on].quads) / n;
        state.counters[std::string("main_cpu_ms") + suffix] = sum[on].mainCpu / n;
        state.counters[std::string("frame_cpu_ms") + suffix] = sum[on].frameCpu / n;
        state.counters[std::string("fill_screens") + suffix] = fill[on];
    }
    addMachineCounters(state);
}

}  // namespace

BENCHMARK(BM_PictureLayer)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenLayers)->Arg(1)->Arg(2)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameplayFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HiddenFillCut)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareGLES2)->Arg(1000)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
