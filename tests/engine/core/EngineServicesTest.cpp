// EngineServices: a scene runs on the services installed when its nodes were made, with no
// director involved; a node keeps its services when others are installed later.
#include <memory>

#include "engine/action/ActionManager.h"
#include "engine/action/Move.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/EngineServices.h"
#include "tests/engine/core/CoreFixture.h"

namespace zen::test {
namespace {

/// A second engine's services: its own scheduler, actions and listeners, a 800 x 600 screen.
class OwnServices : public EngineServices {
public:
    Scheduler* getScheduler() const override { return scheduler.get(); }
    ActionManager* getActionManager() const override { return actions.get(); }
    EventDispatcher* getEventDispatcher() const override { return dispatcher.get(); }
    Scene* getRunningScene() const override { return running; }
    Node* getOverlayNode() const override { return nullptr; }
    Size getVisibleSize() const override { return {800, 600}; }
    float getContentScaleFactor() const override { return 2; }
    float getDeltaTime() const override { return dt; }
    bool hasScreen() const override { return false; }
    bool isRenderingEnabled() const override { return false; }

    void frame(float step) {
        dt = step;
        actions->update(step);
        scheduler->update(step);
    }

    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> actions = std::make_unique<ActionManager>();
    std::unique_ptr<EventDispatcher> dispatcher = std::make_unique<EventDispatcher>();
    Scene* running = nullptr;
    float dt = 0;
};

class EngineServicesTest : public CoreTest {};

TEST_F(EngineServicesTest, SceneMadeUnderOtherServicesRunsOnThemAlone) {
    Node* directorsNode = Node::create();
    OwnServices own;
    EngineServices* previous = EngineServices::install(&own);
    ASSERT_EQ(previous, director());
    RefPtr<Scene> scene(Scene::create());
    Node* mover = Node::create();
    EngineServices::install(previous);

    EXPECT_EQ(scene->getServices(), &own);
    EXPECT_EQ(mover->getServices(), &own);
    EXPECT_EQ(directorsNode->getServices(), director());
    EXPECT_EQ(scene->getContentSize(), Size(800, 600));

    // Work queued before the scene runs waits, paused, in the services' own scheduler and actions.
    int ticks = 0;
    mover->schedule([&](float) { ++ticks; }, "tick", 0.5f);
    mover->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    scene->addChild(mover);
    EXPECT_EQ(own.scheduler->getScheduledCount(), 1u);
    EXPECT_EQ(own.actions->getTotalRunningActions(), 1u);
    own.frame(0.5f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(mover->getPositionX(), 0);

    own.running = scene.get();
    scene->onEnter();
    for (int i = 0; i < 3; ++i) own.frame(0.5f);
    EXPECT_EQ(ticks, 3);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 100);
    // The director's frames never saw any of it.
    EXPECT_EQ(director()->getScheduler()->getScheduledCount(), 0u);
    EXPECT_EQ(director()->getActionManager()->getTotalRunningActions(), 0u);
    frames(2, 0.5f);
    EXPECT_EQ(ticks, 3);

    scene->onExit();
    scene->cleanup();
    own.running = nullptr;
    scene = nullptr;  // the nodes go before their services
    AutoreleasePool::instance().drain();
    EXPECT_EQ(own.scheduler->getScheduledCount(), 0u);
}

}  // namespace
}  // namespace zen::test
