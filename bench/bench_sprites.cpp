// bench_sprites — frame cost of many moving, rotating, scaled sprites from one atlas, drawn through
// the director and renderer on the offscreen backend (1024×768, Mesa llvmpipe), against a bare
// GLES 2 loop that moves the same sprites and draws them in one call. Every frame ends with
// glFinish so the time is the whole frame, GPU work included.
//
// Counters: ms_per_frame (wall clock), draw_calls (of the last frame), sprites.
//
// BM_MovingSpritesVsBare/N/S is the comparison scene of the peer kit: N sprites of one 64 × 64
// disc texture drawn S × S pixels, only moved every frame, against a bare GLES 2 loop with its own
// minimal shader and vertices (the practical floor). The two frames alternate inside the run, so
// bare_ratio (engine / bare, medians of the frames) compares like with like on a busy machine. At
// S = 8 the fill is small and the ratio is the engine's per-sprite cost.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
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
// A fixed step, not measured time, drives the motion, so a slow run moves the sprites through the
// same positions as a fast one.
constexpr float kDt = 1.0f / 60.0f;

// Deterministic motion shared by both loops so they do the same work.
struct Mover {
    // Positions are in points and velocities in points per second, from -200 to 200 at the start.
    // angle is in degrees, spin in degrees per second, and phase is the radian argument of the
    // scale wave.
    float x, y, vx, vy, angle, spin, phase;
    int frame;
};

std::vector<Mover> makeMovers(int n, float w, float h) {
    std::vector<Mover> movers(static_cast<size_t>(n));
    // A new generator on each call makes the result depend only on n and the area, so repeated
    // runs move the same sprites.
    bench::Lcg lcg;
    const auto next = [&lcg] { return lcg.next(); };
    for (Mover& m : movers) {
        // Braced initialisers are evaluated left to right, so the order of the random draws is
        // fixed. Reordering the fields would give different sprites. The % 64 keeps the frame
        // within cell0 to cell63.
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

// Velocity is reversed after a sprite has crossed an edge, and the position is not clamped. At x =
// 1023 with vx = 200 the step reaches 1026.3 and vx becomes -200. Because the step length is
// constant, the next one brings the sprite back inside instead of reversing it again.
inline void step(Mover& m, float w, float h) {
    m.x += m.vx * kDt;
    m.y += m.vy * kDt;
    if (m.x < 0 || m.x > w) m.vx = -m.vx;
    if (m.y < 0 || m.y > h) m.vy = -m.vy;
    m.angle += m.spin * kDt;
    m.phase += 2 * kDt;
}

// Swings between 0.5 and 1.0, so a sprite never vanishes or flips. The phase advances 2 radians a
// second, which makes one cycle last about 3.1 s.
inline float scaleOf(const Mover& m) {
    return 0.75f + 0.25f * std::sin(m.phase);
}

// Creates the GL context and the shared atlas for the benchmarks. ok is set as the last step, so
// an early return leaves it false and the benchmarks skip themselves.
struct Env {
    GLView* view = nullptr;
    Texture2D* atlas = nullptr;
    bool ok = false;

    Env() {
        ViewOptions options;
        options.backend = "offscreen";
        options.frameWidth = kFrameW;
        options.frameHeight = kFrameH;
        // The defaults must be in place before create, which is given only a name.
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
                // Coordinates relative to the cell's centre run from -16 to 15. The test against
                // 15 squared, 225, leaves at least one clear pixel on each side of the cell, which
                // keeps neighbouring discs apart when the texture is filtered.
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
        // The atlas needs a reference of its own to outlive the drain of the autorelease pool
        // below.
        atlas->retain();
        for (int i = 0; i < 64; ++i) {
            // Frames are numbered row by row: i = 10 is column 2 of row 1, a 32 by 32 rectangle at
            // (64, 32).
            const Rect rect(float(i % 8 * kCell), float(i / 8 * kCell), kCell, kCell);
            SpriteFrame* frame = SpriteFrame::create(atlas, rect, false, Vec2(), rect.size);
            SpriteFrameCache::instance().addSpriteFrame(frame, "cell" + std::to_string(i));
        }
        // No director frame has run yet, so temporaries from the set-up are released here.
        AutoreleasePool::instance().drain();
        ok = true;
    }
};

Env& env() {
    // Built on first use and shared by the benchmarks in this file. The object is never deleted,
    // and a failed set-up is remembered rather than tried again.
    static Env* e = new Env();
    return *e;
}

// Runs the scene (replacing the last one) and draws the frame that enters it.
Director* enterScene(Scene* scene) {
    Director* director = Director::getInstance();
    // Only the first scene can be started with runWithScene; later benchmarks find one running and
    // have to replace it.
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    // Drawing one frame here keeps the cost of the scene change out of the caller's timed loop.
    director->drawFrame(kDt);
    return director;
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
    // These are plain pointers into the scene's children. They are used only while the scene is
    // running, and the replacement at the end comes after their last use.
    std::vector<Sprite*> sprites;
    sprites.reserve(size_t(n));
    for (const Mover& m : movers) {
        Sprite* s = Sprite::createWithSpriteFrameName("cell" + std::to_string(m.frame));
        scene->addChild(s);
        sprites.push_back(s);
    }
    Director* director = enterScene(scene);
    // Started after the sprites exist and the scene has been entered, so only frames are counted.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Motion and the setters are inside the timed loop on purpose: the cost of changing each
        // sprite is part of the engine's frame.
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
    // Read before the empty scene is drawn, because that frame would replace the figures of the
    // last measured one.
    state.counters["draw_calls"] = director->getRenderer()->getStats().drawCalls;
    state.counters["sprites"] = n;
    // Swapping in an empty scene and drawing it takes the sprites out of the director, so the next
    // benchmark does not start with them.
    director->replaceScene(Scene::create());
    director->drawFrame(kDt);
}

// The reference: the same motion, quads built straight into one array, one upload, one draw.
void BM_BareGLES2(benchmark::State& state) {
    // The result of env is needed even without the engine's scene, since the bare loop draws in
    // the context it created.
    if (!env().ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const int n = int(state.range(0));
    // Buffers and shaders are made before the clock starts, so the figure covers frames only.
    bench::BareQuadLoop loop(n, kFrameW, kFrameH);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) loop.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The loop changed GL state behind the renderer's back. Without this the renderer could skip a
    // state change it believes is already in effect.
    Director::getInstance()->getRenderer()->invalidateStateCache();
    state.counters["ms_per_frame"] = ms / double(state.iterations());
    state.counters["draw_calls"] = 1;
    state.counters["sprites"] = n;
}

// --- the peer kit's scene ------------------------------------------------------------------------

constexpr int kDisc = 64;

// Straight alpha: a colour gradient inside a disc with a one-pixel soft rim, clear outside.
std::vector<uint8_t> discPixels() {
    std::vector<uint8_t> px(size_t(kDisc) * kDisc * 4);
    for (int y = 0; y < kDisc; ++y) {
        for (int x = 0; x < kDisc; ++x) {
            uint8_t* p = &px[(size_t(y) * kDisc + x) * 4];
            const float dx = x + 0.5f - kDisc / 2.0f, dy = y + 0.5f - kDisc / 2.0f;
            // Coverage falls from 1 to 0 between 30 and 31 pixels from the centre: a distance of
            // 30.5 gives 0.5 and an alpha of 127. The outermost pixel centres are 31.5 away, so
            // the texture's border is fully clear.
            const float edge = std::min(1.0f, std::max(0.0f, 31.0f - std::sqrt(dx * dx + dy * dy)));
            // x and y end at 63, so x * 4 ends at 252 and fits a byte.
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = uint8_t(255 - x * 4), p[3] = uint8_t(edge * 255);
        }
    }
    return px;
}

// A sprite that only moves, with its velocity in pixels per second.
struct Drifter {
    float x, y, vx, vy;
};

std::vector<Drifter> makeDrifters(int n, float w, float h) {
    std::vector<Drifter> out(static_cast<size_t>(n));
    // Starting a new generator gives the engine and the bare loop identical sprites, although each
    // keeps its own copy.
    bench::Lcg lcg;
    for (Drifter& d : out) {
        d.x = lcg.next() * w;
        d.y = lcg.next() * h;
        d.vx = (lcg.next() - 0.5f) * 400;
        d.vy = (lcg.next() - 0.5f) * 400;
    }
    return out;
}

// Both loops call this once per frame with the same bounds, so their copies stay in step and the
// two frames draw the same picture.
void drift(std::vector<Drifter>& drifters, float w, float h) {
    for (Drifter& d : drifters) {
        d.x += d.vx * kDt;
        d.y += d.vy * kDt;
        if (d.x < 0 || d.x > w) d.vx = -d.vx;
        if (d.y < 0 || d.y > h) d.vy = -d.vy;
    }
}

// The floor: position and uv only, one buffer upload, one draw call, straight-alpha blending.
class BareDiscLoop {
public:
    // The position is a sprite's centre, so the corners lie half a size away: 4 pixels for size 8.
    BareDiscLoop(int n, int size) : drifters_(makeDrifters(n, kFrameW, kFrameH)), half_(size / 2.0f) {
        // Dividing by half the frame size and subtracting 1 maps pixels to clip space: x = 0 gives
        // -1 and x = 1024 gives 1024 / 512 - 1 = 1.
        const char* vs =
            "attribute vec2 a_pos; attribute vec2 a_uv; uniform vec2 u_half; varying vec2 v_uv;\n"
            "void main() { v_uv = a_uv; gl_Position = vec4(a_pos / u_half - 1.0, 0.0, 1.0); }\n";
        const char* fs =
            "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;\n"
            "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";
        program_ = glCreateProgram();
        for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &src, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            // The shader is attached, so this only marks it for deletion; GL frees it once the
            // program no longer holds it.
            glDeleteShader(shader);
        }
        // Attribute locations take effect at link time, so they must be bound before
        // glLinkProgram. frame relies on 0 being the position and 1 the uv.
        glBindAttribLocation(program_, 0, "a_pos");
        glBindAttribLocation(program_, 1, "a_uv");
        glLinkProgram(program_);
        texture_ = bench::uploadTexture(kDisc, kDisc, discPixels());
        // Indices are 32 bits wide because 20000 quads have 80000 vertices, more than 16 bits can
        // address.
        std::vector<uint32_t> indices(size_t(n) * 6);
        for (uint32_t q = 0; q < uint32_t(n); ++q) {
            // Two triangles share the edge between corners 1 and 2. Quad 1 gives 4, 5, 6 and 5, 7,
            // 6, both with the same winding.
            const uint32_t b = q * 4, six[6] = {b, b + 1, b + 2, b + 1, b + 3, b + 2};
            std::copy(six, six + 6, &indices[size_t(q) * 6]);
        }
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        // The index pattern does not depend on positions, so it is uploaded once and only vertices
        // are sent per frame.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        // Sized once here, so frame fills the array without allocating.
        vertices_.resize(size_t(n) * 4);
    }
    // Needs the GL context to be current still, which holds while the object is local to a
    // benchmark.
    ~BareDiscLoop() {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteTextures(1, &texture_);
        glDeleteProgram(program_);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    BareDiscLoop(const BareDiscLoop&) = delete;
    BareDiscLoop& operator=(const BareDiscLoop&) = delete;

    // Sets the GL state it depends on in every call, since engine frames run in between and leave
    // their own behind.
    void frame() {
        glViewport(0, 0, kFrameW, kFrameH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drift(drifters_, kFrameW, kFrameH);
        for (size_t i = 0; i < drifters_.size(); ++i) {
            const float x = drifters_[i].x, y = drifters_[i].y, h = half_;
            Vertex* v = &vertices_[i * 4];
            // Corners go bottom left, bottom right, top left, top right, as the index pattern
            // expects. y points up and v runs the other way, so the texture's first row lands at
            // the top.
            v[0] = {x - h, y - h, 0, 1}, v[1] = {x + h, y - h, 1, 1};
            v[2] = {x - h, y + h, 0, 0}, v[3] = {x + h, y + h, 1, 0};
        }
        glUseProgram(program_);
        glUniform2f(glGetUniformLocation(program_, "u_half"), kFrameW / 2.0f, kFrameH / 2.0f);
        glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The whole array is sent again each frame as new buffer storage: 20000 sprites make 80000
        // vertices of 16 bytes, or 1,280,000 bytes.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        // Clears attribute arrays that an engine frame may have left enabled, then turns on the
        // two this program reads.
        for (GLuint a = 0; a < 3; ++a) glDisableVertexAttribArray(a);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        // The uv starts 8 bytes into the vertex, after the two position floats.
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glDrawElements(GL_TRIANGLES, GLsizei(drifters_.size() * 6), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }

private:
    struct Vertex {
        float x, y, u, v;
    };
    std::vector<Drifter> drifters_;
    float half_;
    std::vector<Vertex> vertices_;
    GLuint program_ = 0, texture_ = 0, vbo_ = 0, ibo_ = 0;
};

// nth_element places only the middle value, which is cheaper than a full sort, and works on a
// copy. An even count gives the upper of the two middle values: index 2 of 4.
double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_MovingSpritesVsBare(benchmark::State& state) {
    Env& e = env();
    if (!e.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const int n = int(state.range(0)), size = int(state.range(1));
    Image image;
    image.width = image.height = kDisc;
    image.rgba = discPixels();
    // The reference held here keeps the texture alive for the whole benchmark, independent of the
    // sprites and the autorelease pool.
    RefPtr<Texture2D> disc(Texture2D::createWithImage(image, 1.0f));
    std::vector<Drifter> drifters = makeDrifters(n, kFrameW, kFrameH);
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    sprites.reserve(size_t(n));
    for (size_t i = 0; i < drifters.size(); ++i) {
        Sprite* s = Sprite::createWithTexture(disc);
        // Scales the 64-pixel texture to the requested size: size 8 gives 0.125.
        s->setScale(float(size) / kDisc);
        scene->addChild(s);
        sprites.push_back(s);
    }
    Director* director = enterScene(scene);
    BareDiscLoop bare(n, size);
    // The cache reset is part of the lambda, so no engine frame can follow a bare one without it.
    const auto bareFrame = [&] {
        bare.frame();
        director->getRenderer()->invalidateStateCache();  // the bare loop set GL state of its own
    };
    const auto engineFrame = [&] {
        drift(drifters, kFrameW, kFrameH);
        for (size_t i = 0; i < drifters.size(); ++i) sprites[i]->setPosition(drifters[i].x, drifters[i].y);
        director->drawFrame(kDt);
        glFinish();
    };
    // Early frames can include one-time work such as buffer growth, so ten of each run before
    // measuring.
    for (int i = 0; i < 10; ++i) engineFrame(), bareFrame();  // warm up both
    std::vector<double> engineMs, bareMs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Each frame ends with glFinish, so the GPU work of one does not run into the other's
        // time. t1 closes the engine's interval and opens the bare one.
        const auto t0 = Clock::now();
        engineFrame();
        const auto t1 = Clock::now();
        bareFrame();
        const auto t2 = Clock::now();
        engineMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bareMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // Medians keep a few frames disturbed by other processes from moving the ratio.
    const double engine = medianOf(engineMs), floor = medianOf(bareMs);
    state.counters["engine_ms"] = engine;
    state.counters["bare_ms"] = floor;
    state.counters["bare_ratio"] = floor > 0 ? engine / floor : 0;
    state.counters["sprites"] = n;
    director->replaceScene(Scene::create());
    director->drawFrame(kDt);
}

}  // namespace

// Each iteration holds one engine frame and one bare frame, so the time the library prints covers
// both; the separate figures are in the counters.
BENCHMARK(BM_MovingSpritesVsBare)
    ->Args({20000, 8})
    ->Args({20000, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
// Wall-clock time is used because a software rasteriser can work on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_EngineSprites)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareGLES2)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
