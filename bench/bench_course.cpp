// bench_course — what the endless course costs. The game is booted in-process on the offscreen
// backend at 1920 × 1200 (the High bucket, the biggest sheets), straight into the gameplay scene with
// the tutorial done, drawing off (simulation only); ZORVANE_BENCH_DRAW=1 draws every frame too.
//
//   BM_PlaceBackground  the upkeep's background swap: the lowest background taken off at half its
//                       height below the screen and the next one stacked with its hurdle, pickups,
//                       ring or walls and the level-up bookkeeping (updateHurdle → addBackground →
//                       addHurdle). Preloads are let finish outside the timing.
//   BM_UpdateHurdle     one call of the per-frame upkeep with nothing to remove (score, label, scan).
//   BM_Climb            30,000 frames of a held climb (the bot gets to theme 5; themes_begun counts them):
//                       frame_ms_mean / _p99 / _p999 / _max over all frames (wall clock);
//                       cpu_ms_p999 / _max the same in main-thread CPU time, the frame's own work
//                       whatever else loads the machine, with place_ / level_ / preload_cpu_ms_max
//                       for background swaps, theme changes and the frames while sheets decode,
//                       go up and complete; place_ms_max the worst frame
//                       that placed a background (place_nopickup_ms_max: of those, the frames that
//                       collected no coins, which write the store); level_ms_max the worst frame of a theme change;
//                       late_sheets the sheets a level-up had to load itself (its preload was late).
//                       While a preload is decoding, frames are paced to 60 per second as on a
//                       device, so the loader thread has the time it would have there; other frames
//                       run flat out. hwm_mb_theme3 / hwm_mb_end: peak resident memory (VmHWM) when
//                       theme 3 begins and at the end; rss_mb_theme3 / rss_mb_end the resident memory
//                       then; heap_mb_* the same for the malloc heap in use (mallinfo2).
//                       cpu_ms_median and cpu_over_median_ms_max (the worst frame's CPU time less the
//                       median): the hitch a player feels; drop_cpu_ms_max the worst frame that
//                       placed slot 3 (the previous theme's sheets dropped) and of the 60 after it,
//                       while its textures go.
//                       ZORVANE_BENCH_SLOW=1 lists every climb frame over 2 ms on stderr.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameApp.h"
#include "HelloWorldScene.h"
#include "bench/climb.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

#ifndef ZORVANE_ASSET_DIR
#define ZORVANE_ASSET_DIR ""
#endif

using namespace zen;
using Clock = std::chrono::steady_clock;

namespace {

using bench::statusMb;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The main thread's CPU time in ms: the work a frame did, whatever else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double heapMb() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

using bench::ClimbGame;
using Game = ClimbGame;

Game& game() {
    static const bool draw = std::getenv("ZORVANE_BENCH_DRAW") != nullptr;
    return Game::get(1920, 1200, draw);
}

Node* lowestBackground(HelloWorld* g) {
    for (Node* child : g->scrollLayer->getChildren())
        if (child->getName() == "background") return child;
    return nullptr;
}

void finishPreloads() {
    TextureCache::instance().waitForAsyncLoads();
    MainThreadQueue::instance().drain();
}

void BM_PlaceBackground(benchmark::State& state) {
    Game& game = ::game();
    if (!game.ok()) return state.SkipWithError(game.error().c_str());
    HelloWorld* g = game.newGame();
    if (!g) return state.SkipWithError("no fresh game");
    g->ballBody->SetType(b2_staticBody);
    double worst = 0;
    for (auto _ : state) {
        Node* lowest = lowestBackground(g);
        const float y = g->scrollLayer->convertToWorldSpace(lowest->getPosition()).y;
        g->scrollLayer->setPositionY(g->scrollLayer->getPositionY() - y - lowest->getBoundingBox().size.height / 2);
        const auto t0 = Clock::now();
        for (int pass = 0; pass < 4; ++pass) g->updateHurdle(0);  // a bush that goes ends a pass
        worst = std::max(worst, ms(Clock::now() - t0));
        state.PauseTiming();
        finishPreloads();
        state.ResumeTiming();
    }
    state.counters["max_ms"] = worst;
    state.counters["themes_passed"] = g->theme;
    state.counters["late_sheets"] = g->lateThemeSheets;
}
BENCHMARK(BM_PlaceBackground)->Unit(benchmark::kMicrosecond)->Iterations(110);

void BM_UpdateHurdle(benchmark::State& state) {
    Game& game = ::game();
    if (!game.ok()) return state.SkipWithError(game.error().c_str());
    HelloWorld* g = game.newGame();
    if (!g) return state.SkipWithError("no fresh game");
    for (auto _ : state) g->updateHurdle(0);
    state.counters["children"] = static_cast<double>(g->scrollLayer->getChildrenCount());
}
BENCHMARK(BM_UpdateHurdle)->Unit(benchmark::kMicrosecond);

void BM_Climb(benchmark::State& state) {
    Game& game = ::game();
    if (!game.ok()) return state.SkipWithError(game.error().c_str());
    for (auto _ : state) {
        HelloWorld* g = game.newGame();
        if (!g) return state.SkipWithError("no fresh game");
        std::vector<double> frames, cpus;
        frames.reserve(30000);
        cpus.reserve(30000);
        double placeCpuMax = 0, levelCpuMax = 0, preloadCpuMax = 0, dropCpuMax = 0;
        int dropFramesLeft = 0;  // frames still counted as the previous theme's release
        const bool slowLog = std::getenv("ZORVANE_BENCH_SLOW") != nullptr;
        double placeMax = 0, placeQuietMax = 0, levelMax = 0, hwm3 = 0, rss3 = 0, heap3 = 0;
        int themesSeen = 1, placed = 0;
        bench::ClimbPlayer player(g->lives);
        for (int f = 0; f < 30000; ++f) {
            player.beforeFrame(g, f);
            const int theme = g->theme, index = g->backgroundIndex, coins = g->earnedCoins;
            const std::string board = g->boardSprite->getName();
            const bool magnet = g->magnetActive;
            const bool pending = g->pendingPreloads > 0;
            const auto t0 = Clock::now();
            const double cpu0 = threadCpuMs();
            game.frame();
            const double cpuMs = threadCpuMs() - cpu0;
            const auto t1 = Clock::now();
            const double frameMs = ms(t1 - t0);
            frames.push_back(frameMs);
            cpus.push_back(cpuMs);
            // Frames while sheets decode and go up, and the one their completion lands in.
            if (pending || g->pendingPreloads > 0) preloadCpuMax = std::max(preloadCpuMax, cpuMs);
            // Slot 3 placed (backgroundIndex 3 → 4) drops the previous theme; its textures go in the
            // frames after.
            if (index == 3 && g->backgroundIndex == 4) dropFramesLeft = 60;
            if (dropFramesLeft > 0) {
                --dropFramesLeft;
                dropCpuMax = std::max(dropCpuMax, cpuMs);
            }
            if (g->backgroundIndex != index) {
                ++placed;
                placeMax = std::max(placeMax, frameMs);
                placeCpuMax = std::max(placeCpuMax, cpuMs);
                // The same frame without a pickup collected (a coin writes the store at once).
                if (g->earnedCoins == coins) placeQuietMax = std::max(placeQuietMax, frameMs);
            }
            if (slowLog && frameMs > 2.0)
                std::fprintf(stderr, "frame %d: %.2f ms (%.2f ms CPU), theme %d→%d, slot %d→%d%s%s%s%s%s\n", f, frameMs,
                             cpuMs, theme, g->theme, index, g->backgroundIndex, pending ? ", preload pending" : "",
                             g->earnedCoins != coins ? ", coins" : "", g->magnetActive != magnet ? ", magnet" : "",
                             g->boardSprite->getName() != board ? ", boost starts or ends" : "",
                             g->lives < 3 ? ", ball lost" : "");
            if (g->theme != theme) {
                levelMax = std::max(levelMax, frameMs);
                levelCpuMax = std::max(levelCpuMax, cpuMs);
                if (++themesSeen == 3) {
                    hwm3 = statusMb("VmHWM");
                    rss3 = statusMb("VmRSS");
                    heap3 = heapMb();
                }
            }
            // A device shows a frame every 16.7 ms; while pictures decode, give the loader that time.
            if (pending) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : frames) sum += v;
        state.counters["frame_ms_mean"] = sum / static_cast<double>(frames.size());
        state.counters["frame_ms_p99"] = sorted[sorted.size() * 99 / 100];
        state.counters["frame_ms_p999"] = sorted[sorted.size() * 999 / 1000];
        state.counters["frame_ms_max"] = sorted.back();
        std::sort(cpus.begin(), cpus.end());
        const double median = cpus[cpus.size() / 2];
        state.counters["cpu_ms_median"] = median;
        state.counters["cpu_over_median_ms_max"] = cpus.back() - median;
        state.counters["cpu_ms_p999"] = cpus[cpus.size() * 999 / 1000];
        state.counters["cpu_ms_max"] = cpus.back();
        state.counters["drop_cpu_ms_max"] = dropCpuMax;
        state.counters["place_cpu_ms_max"] = placeCpuMax;
        state.counters["level_cpu_ms_max"] = levelCpuMax;
        state.counters["preload_cpu_ms_max"] = preloadCpuMax;
        state.counters["place_ms_max"] = placeMax;
        state.counters["place_nopickup_ms_max"] = placeQuietMax;
        state.counters["level_ms_max"] = levelMax;
        state.counters["backgrounds"] = placed;
        state.counters["themes_begun"] = themesSeen;
        state.counters["late_sheets"] = g->lateThemeSheets;
        state.counters["stuck_cleared"] = player.stuckCleared();
        state.counters["hwm_mb_theme3"] = hwm3;
        state.counters["hwm_mb_end"] = statusMb("VmHWM");
        state.counters["rss_mb_theme3"] = rss3;
        state.counters["rss_mb_end"] = statusMb("VmRSS");
        state.counters["heap_mb_theme3"] = heap3;
        state.counters["heap_mb_end"] = heapMb();
    }
}
BENCHMARK(BM_Climb)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
