// Label layout and particle update figures: a 40-letter label whose text changes every frame, and
// five 200-particle systems stepped once per frame. Runs on SDL's offscreen GLES context.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Ref.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool makeContext() {
    static bool ok = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return w && SDL_GL_CreateContext(w) != nullptr;
    }();
    return ok;
}

// setString with a new 40-letter text, then the layout (letters recreated), once per iteration.
void BM_LabelSetStringLayout40(benchmark::State& state) {
    if (!makeContext()) return state.SkipWithError("no GL context");
    zen::RefPtr<zen::Label> label(zen::Label::createWithTTF("", kFont, 70));
    if (!label) return state.SkipWithError("font missing");
    std::string texts[2] = {"Score 0001234 coins 0000056 level 07 ok!", "Score 0001235 coins 0000057 level 08 ok?"};
    int i = 0;
    for (auto _ : state) {
        label->setString(texts[i ^= 1]);
        benchmark::DoNotOptimize(label->getStringLength());
        zen::AutoreleasePool::instance().drain();  // once per frame in the game
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_LabelSetStringLayout40);

// The same label visited into the renderer (quads queued, one batch drawn).
void BM_LabelDraw40(benchmark::State& state) {
    if (!makeContext()) return state.SkipWithError("no GL context");
    zen::RefPtr<zen::Label> label(zen::Label::createWithTTF("Score 0001234 coins 0000056 level 07 ok!", kFont, 70));
    if (!label) return state.SkipWithError("font missing");
    zen::Renderer renderer;
    renderer.setProjection(zen::Mat4::orthographic(0, 2048, 0, 1536, -1024, 1024));
    label->setPosition(1024, 768);
    for (auto _ : state) {
        label->visit(renderer, zen::VisitContext());
        renderer.render();
    }
    state.counters["drawCalls"] = renderer.getStats().drawCalls;
}
BENCHMARK(BM_LabelDraw40);

// Five systems of 200 live particles each, one update per iteration (60 fps dt).
void BM_ParticleUpdate5x200(benchmark::State& state) {
    if (!makeContext()) return state.SkipWithError("no GL context");
    zen::EmitterConfig c;
    c.maxParticles = 200;
    c.life = 2;
    c.lifeVar = 0.5f;
    c.emissionRate = 100;
    c.speed = 150;
    c.speedVar = 50;
    c.angleVar = 180;
    c.gravity = zen::Vec2(0, -200);
    c.radialAccel = 10;
    c.tangentialAccel = 20;
    c.startSizeVar = 4;
    c.startSpinVar = 90;
    zen::RefPtr<zen::Scene> scene(zen::Scene::create());
    zen::ParticleSystem* systems[5];
    for (auto& ps : systems) {
        ps = zen::ParticleSystem::createWithConfig(c);
        scene->addChild(ps);
        ps->setPosition(1024, 768);
        for (int k = 0; k < 240; ++k) ps->update(1.0f / 60);  // warm up to a full pool
    }
    for (auto _ : state) {
        for (auto* ps : systems) ps->update(1.0f / 60);
    }
    size_t live = 0;
    for (auto* ps : systems) live += ps->getParticleCount();
    state.counters["particles"] = static_cast<double>(live);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(live));
}
BENCHMARK(BM_ParticleUpdate5x200);

// The same five systems turned into quads and drawn (range 1: also rasterised by GL; 0: queued only).
void BM_ParticleDraw5x200(benchmark::State& state) {
    if (!makeContext()) return state.SkipWithError("no GL context");
    zen::EmitterConfig c;
    c.maxParticles = 200;
    c.life = 100;
    c.emissionRate = 1000;
    c.speed = 50;
    c.angleVar = 180;
    zen::RefPtr<zen::Scene> scene(zen::Scene::create());
    zen::Renderer renderer;
    renderer.setProjection(zen::Mat4::orthographic(0, 2048, 0, 1536, -1024, 1024));
    for (int i = 0; i < 5; ++i) {
        zen::ParticleSystem* ps = zen::ParticleSystem::createWithConfig(c);
        ps->setPosition(400.0f * i, 768);
        scene->addChild(ps);
        ps->update(1);
    }
    const bool rasterise = state.range(0) != 0;
    for (auto _ : state) {
        scene->visit(renderer, zen::VisitContext());
        if (rasterise)
            renderer.render();
        else
            renderer.clearQueue();
    }
    if (rasterise) state.counters["drawCalls"] = renderer.getStats().drawCalls;
}
BENCHMARK(BM_ParticleDraw5x200)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
