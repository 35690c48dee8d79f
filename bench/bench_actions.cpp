// Action and scheduler tick cost: a frame's ActionManager pass over many running actions, and a
// Scheduler pass over many targets with a per-frame update and a timer each.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/action/Ease.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"

namespace {

using namespace zen;

// 2,000 actions on 500 nodes, the mix the game runs: endless scrolls, sequences with calls,
// eased moves, fades and rotations.
void BM_ActionTick(benchmark::State& state) {
    const int actions = static_cast<int>(state.range(0));
    Director* director = Director::getInstance();
    director->reset();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    std::vector<Node*> nodes;
    for (int i = 0; i < actions / 4; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        nodes.push_back(n);
    }
    int calls = 0;
    for (int i = 0; i < actions; ++i) {
        Node* n = nodes[static_cast<size_t>(i) % nodes.size()];
        switch (i % 4) {
            case 0:
                n->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(0, -10))));
                break;
            case 1:
                n->runAction(RepeatForever::create(
                    Sequence::create({DelayTime::create(0.25f), CallFunc::create([&calls] { ++calls; })})));
                break;
            case 2:
                n->runAction(RepeatForever::create(Sequence::create(
                    {EaseSineInOut::create(ScaleTo::create(0.5f, 1.2f)), ScaleTo::create(0.5f, 1.0f)})));
                break;
            default:
                n->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
                break;
        }
    }
    AutoreleasePool::instance().drain();
    ActionManager* manager = director->getActionManager();
    for (auto _ : state) manager->update(1.0f / 60.0f);
    state.counters["actions"] = static_cast<double>(manager->getTotalRunningActions());
    state.SetItemsProcessed(state.iterations() * actions);
    director->reset();
}
BENCHMARK(BM_ActionTick)->Arg(2000)->Unit(benchmark::kMicrosecond);

// 500 targets, each with a per-frame update and an every-frame timer (like the gameplay step).
void BM_SchedulerTick(benchmark::State& state) {
    const int targets = static_cast<int>(state.range(0));
    Scheduler scheduler;
    std::vector<int> owners(static_cast<size_t>(targets));
    float sink = 0;
    for (int i = 0; i < targets; ++i) {
        const void* target = &owners[static_cast<size_t>(i)];
        scheduler.scheduleUpdate(
            target, [&sink](float dt) { sink += dt; }, false);
        scheduler.schedule(
            target, "step", [&sink](float dt) { sink -= dt; }, i % 2 ? 0.0f : 0.1f, Scheduler::kRepeatForever, 0,
            false);
    }
    for (auto _ : state) {
        scheduler.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * targets * 2);
}
BENCHMARK(BM_SchedulerTick)->Arg(500)->Unit(benchmark::kMicrosecond);

// The two together through a whole director frame without rendering.
void BM_DirectorFrameNoRender(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderingEnabled(false);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < 500; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        for (int k = 0; k < 4; ++k) n->runAction(RepeatForever::create(MoveBy::create(1.0f + k, Vec2(1, -1))));
        n->schedule([](float) {}, "t", 0);
    }
    for (auto _ : state) director->drawFrame(1.0f / 60.0f);
    director->reset();
}
BENCHMARK(BM_DirectorFrameNoRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
