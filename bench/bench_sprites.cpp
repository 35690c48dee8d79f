// bench_sprites — frame cost of many moving, rotating, scaled sprites from one atlas, drawn through
// the director and renderer on the offscreen backend (1024×768, Mesa llvmpipe), against a bare
// GLES 2 loop that moves the same sprites and draws them in one call. Every frame ends with
// glFinish so the time is the whole frame, GPU work included.
//
// Counters: ms_per_frame (wall clock), draw_calls (of the last frame), sprites.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bare_quad_loop.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Program.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace zen;

namespace {

constexpr int kFrameW = 1024, kFrameH = 768;
constexpr int kAtlas = 256, kCell = 32;  // 8 × 8 frames of 32 × 32 pixels
constexpr float kDt = 1.0f / 60.0f;

// Deterministic motion shared by both loops so they do the same work.
struct Mover {
    float x, y, vx, vy, angle, spin, phase;
    int frame;
};

std::vector<Mover> makeMovers(int n, float w, float h) {
    std::vector<Mover> movers(static_cast<size_t>(n));
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (Mover& m : movers) {
        m = Mover{next() * w,
                  next() * h,
                  (next() - 0.5f) * 400,
                  (next() - 0.5f) * 400,
                  next() * 360,
                  (next() - 0.5f) * 360,
                  next() * 6.28f,
                  int(next() * 64) % 64};
    }
    return movers;
}

inline void step(Mover& m, float w, float h) {
    m.x += m.vx * kDt;
    m.y += m.vy * kDt;
    if (m.x < 0 || m.x > w) m.vx = -m.vx;
    if (m.y < 0 || m.y > h) m.vy = -m.vy;
    m.angle += m.spin * kDt;
    m.phase += 2 * kDt;
}

inline float scaleOf(const Mover& m) {
    return 0.75f + 0.25f * std::sin(m.phase);
}

struct Env {
    GLView* view = nullptr;
    Texture2D* atlas = nullptr;
    bool ok = false;

    Env() {
        ViewOptions options;
        options.backend = "offscreen";
        options.frameWidth = kFrameW;
        options.frameHeight = kFrameH;
        GLView::setDefaultOptions(options);
        view = GLView::create("bench_sprites");
        if (!view) return;
        Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(kFrameW, kFrameH);  // one point per pixel
        Image image;
        image.width = image.height = kAtlas;
        image.rgba.resize(size_t(kAtlas) * kAtlas * 4);
        for (int y = 0; y < kAtlas; ++y) {
            for (int x = 0; x < kAtlas; ++x) {
                uint8_t* p = &image.rgba[(size_t(y) * kAtlas + x) * 4];
                const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
                const bool inside = cx * cx + cy * cy < (kCell / 2 - 1) * (kCell / 2 - 1);
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(255 - x);
                p[3] = inside ? 255 : 0;
            }
        }
        atlas = Texture2D::createWithImage(image, 1.0f);
        if (!atlas) return;
        atlas->retain();
        for (int i = 0; i < 64; ++i) {
            const Rect rect(float(i % 8 * kCell), float(i / 8 * kCell), kCell, kCell);
            SpriteFrame* frame = SpriteFrame::create(atlas, rect, false, Vec2(), rect.size);
            SpriteFrameCache::instance().addSpriteFrame(frame, "cell" + std::to_string(i));
        }
        AutoreleasePool::instance().drain();
        ok = true;
    }
};

Env& env() {
    static Env* e = new Env();
    return *e;
}

void BM_EngineSprites(benchmark::State& state) {
    Env& e = env();
    if (!e.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const int n = int(state.range(0));
    const Size visible = Director::getInstance()->getVisibleSize();
    std::vector<Mover> movers = makeMovers(n, visible.width, visible.height);
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    sprites.reserve(size_t(n));
    for (const Mover& m : movers) {
        Sprite* s = Sprite::createWithSpriteFrameName("cell" + std::to_string(m.frame));
        scene->addChild(s);
        sprites.push_back(s);
    }
    Director* director = Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->drawFrame(kDt);  // enter the scene
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            Mover& m = movers[size_t(i)];
            step(m, visible.width, visible.height);
            sprites[size_t(i)]->setPosition(m.x, m.y);
            sprites[size_t(i)]->setRotation(m.angle);
            sprites[size_t(i)]->setScale(scaleOf(m));
        }
        director->drawFrame(kDt);
        glFinish();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_frame"] = ms / double(state.iterations());
    state.counters["draw_calls"] = director->getRenderer()->getStats().drawCalls;
    state.counters["sprites"] = n;
    director->replaceScene(Scene::create());
    director->drawFrame(kDt);
}

// The reference: the same motion, quads built straight into one array, one upload, one draw.
void BM_BareGLES2(benchmark::State& state) {
    if (!env().ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const int n = int(state.range(0));
    bench::BareQuadLoop loop(n, kFrameW, kFrameH);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) loop.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_frame"] = ms / double(state.iterations());
    state.counters["draw_calls"] = 1;
    state.counters["sprites"] = n;
}

}  // namespace

BENCHMARK(BM_EngineSprites)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareGLES2)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
