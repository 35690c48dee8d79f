// Director: frame order, scene replacement, stopping the loop, reset.
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/MainThreadQueue.h"
#include "tests/engine/core/CoreFixture.h"

namespace zen::test {
namespace {

// Drives the director one frame at a time with fixed time steps and checks what each frame, swap
// or reset leaves behind. A scene goes in through runScene, runWithScene or replaceScene, and
// drawFrame then carries its nodes forward. The nodes report back through locals of the test: a
// vector that their callbacks push to, or the alive flags handed to the tracked types.
class DirectorTest : public CoreTest {};

TEST_F(DirectorTest, FrameRunsActionsThenUpdatesThenTimersThenQueuedWork) {
    Scene* scene = runScene();
    std::vector<std::string> order;
    struct Updater : Node {
        std::vector<std::string>* order;
        void update(float) override { order->push_back("update"); }
    };
    auto* n = new Updater();
    // A local struct cannot use the test's locals, so it gets the vector by pointer, set before
    // the first frame can call update.
    n->order = &order;
    scene->addChild(autoreleased(n));
    n->scheduleUpdate();
    // The interval is shorter than the 0.1 s step, so the timer is due in this very frame; an
    // interval of 0 would only start in it.
    n->schedule([&](float) { order.push_back("timer"); }, "t", 0.01f);
    // The one-second delay keeps the sequence from coming round again within the frame, so
    // "action" and "queued" appear once.
    n->runAction(RepeatForever::create(Sequence::create({CallFunc::create([&] {
                                                             order.push_back("action");
                                                             runOnMainThread([&] { order.push_back("queued"); });
                                                         }),
                                                         DelayTime::create(1)})));
    director()->drawFrame(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "update", "timer", "queued"}));
}

TEST_F(DirectorTest, ReplacementTakesEffectNextFrameAndDestroysTheOldScene) {
    bool firstAlive = false, secondAlive = false;
    Scene* first = TrackedScene::create(&firstAlive);
    director()->runWithScene(first);
    bool childAlive = false;
    Node* child = TrackedNode::create(&childAlive);
    first->addChild(child);
    child->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    director()->drawFrame(0.1f);

    Scene* second = TrackedScene::create(&secondAlive);
    Node* early = Node::create();
    second->addChild(early);
    // Added before the scene runs. Half of a one-second move by 10 gives x = 5 below, which shows
    // that the swap comes before the actions are stepped.
    early->runAction(MoveBy::create(1, Vec2(10, 0)));
    director()->replaceScene(second);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_TRUE(director()->hasPendingScene());
    EXPECT_FALSE(second->isRunning());

    director()->drawFrame(0.5f);
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_FALSE(firstAlive);
    EXPECT_FALSE(childAlive);
    EXPECT_TRUE(second->isRunning());
    // The new scene's actions ran in that same frame.
    EXPECT_EQ(early->getPosition(), Vec2(5, 0));
}

TEST_F(DirectorTest, StoppedLoopDoesNothing) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    director()->stopAnimation();
    director()->drawFrame(0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    director()->startAnimation();
    // Only this step counts: 0.5 s of the move gives 5, not 10, so the time passed in while
    // stopped is not made up.
    director()->drawFrame(0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(5, 0));
    EXPECT_EQ(director()->getTotalFrames(), 1u);
}

TEST_F(DirectorTest, ResetDestroysRunningAndPendingScenes) {
    bool firstAlive = false, secondAlive = false, thirdAlive = false;
    director()->runWithScene(TrackedScene::create(&firstAlive));
    Scene* second = TrackedScene::create(&secondAlive);
    Node* n = Node::create();
    second->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1, 10)));  // holds n while paused
    director()->replaceScene(second);
    director()->drawFrame(0.1f);
    EXPECT_FALSE(firstAlive);
    // No frame follows, so this scene is still pending when reset has to let it go.
    director()->replaceScene(TrackedScene::create(&thirdAlive));
    director()->reset();
    EXPECT_FALSE(secondAlive);
    EXPECT_FALSE(thirdAlive);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->hasPendingScene());
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_EQ(director()->getVisibleSize(), Size(2048, 1536));
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    bool alive = false;
    // The result is dropped on purpose: nothing retains the node, so only its autorelease keeps it
    // until the frame ends.
    TrackedNode::create(&alive);
    EXPECT_TRUE(alive);
    runScene();
    director()->drawFrame(0.1f);
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace zen::test
