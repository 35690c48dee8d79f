// Scheduler: per-frame updates and timers, through nodes as the game uses them.
#include <string>
#include <vector>

#include "engine/base/Scheduler.h"
#include "tests/engine/core/CoreFixture.h"

namespace zen::test {
namespace {

// Each test starts a scene, registers callbacks on nodes, steps frames with a chosen dt and checks
// what the callbacks recorded. Control passes from the frame step through the scheduler into
// lambdas or node overrides, which write to the test's own variables by reference or pointer, or
// to the node's fields. Those variables must therefore outlive every frame stepped. Expectations
// are exact frame numbers or fire counts, so changing a dt or the order of registration changes
// the results.
class SchedulerTest : public CoreTest {};

// The gameplay frame step is registered both ways and must run twice per frame, once in frame 1.
TEST_F(SchedulerTest, UpdatePlusEveryFrameTimerRunTwicePerFrameExceptTheFirst) {
    Scene* scene = runScene();
    std::vector<std::string> calls;
    struct Stepper : Node {
        // A local struct cannot use the function's variables, so the list comes in by pointer and
        // must be set before the first frame.
        std::vector<std::string>* calls;
        void update(float dt) override { calls->push_back("update " + std::to_string(dt)); }
        void step(float dt) { calls->push_back("timer " + std::to_string(dt)); }
    };
    auto* node = new Stepper();
    node->calls = &calls;
    scene->addChild(autoreleased(node));
    // With interval and delay both 0, the first tick only starts the timer, so frame 1 holds the
    // update alone.
    node->schedule([node](float dt) { node->step(dt); }, "frameStep", 0, Node::kRepeatForever, 0);
    node->scheduleUpdate();

    std::vector<size_t> perFrame;
    for (int i = 0; i < 3; ++i) {
        size_t before = calls.size();
        director()->drawFrame(0.5f);
        perFrame.push_back(calls.size() - before);
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{1, 2, 2}));
    // Updates run before timers, both with the frame's dt.
    ASSERT_EQ(calls.size(), 5u);
    // Entry 0 is frame 1's lone update; entries 1 and 2 are both from frame 2.
    EXPECT_EQ(calls[1], "update 0.500000");
    EXPECT_EQ(calls[2], "timer 0.500000");
}

struct TimerCase {
    const char* name;
    float interval;
    // Fires after the first one: 2 means three in all, 0 a one-shot.
    unsigned repeat;
    float delay;
    float dt;
    std::vector<int> expectedFrames;  // frames (1-based) in which it fires, over 8 frames
    // This is the time gathered since the start, not the frame's dt: a 0.5 delay stepped by 0.25
    // fires in frame 2 with 0.5.
    float firstDt;                    // dt passed on the first fire
};

TEST_F(SchedulerTest, TimerIntervalRepeatAndDelayTable) {
    const unsigned forever = Node::kRepeatForever;
    // Steps of 0.125 and 0.25 are exact in binary, so their sums meet the intervals and delays
    // exactly, with no rounding to shift a fire by one frame.
    const TimerCase cases[] = {
        {"every frame", 0, forever, 0, 0.125f, {2, 3, 4, 5, 6, 7, 8}, 0.125f},
        {"every frame, twice", 0, 1, 0, 0.125f, {2, 3}, 0.125f},
        {"interval counts from the first tick", 0.25f, forever, 0, 0.125f, {2, 4, 6, 8}, 0.25f},
        {"interval with repeat 2 fires 3 times", 0.25f, 2, 0, 0.125f, {2, 4, 6}, 0.25f},
        {"once after a delay", 0, 0, 0.5f, 0.25f, {2}, 0.5f},
        {"delay, then every 0.5 s", 0.5f, forever, 0.25f, 0.25f, {1, 3, 5, 7}, 0.25f},
        {"delay, then every frame", 0, 2, 0.25f, 0.125f, {2, 3, 4}, 0.25f},
        {"long frame fires once with the whole time", 0.1f, forever, 0, 0.25f, {1, 2, 3, 4, 5, 6, 7, 8}, 0.25f},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Endless timers of the previous row still refer to its destroyed vectors, so they must be
        // gone before another frame runs.
        director()->reset();
        Scene* scene = runScene();
        Node* node = Node::create();
        scene->addChild(node);
        std::vector<int> fired;
        std::vector<float> dts;
        node->schedule(
            [&](float dt) {
                fired.push_back(currentFrame());
                dts.push_back(dt);
            },
            "t", c.interval, c.repeat, c.delay);
        frames(8, c.dt);
        EXPECT_EQ(fired, c.expectedFrames);
        ASSERT_FALSE(dts.empty());
        EXPECT_FLOAT_EQ(dts[0], c.firstDt);
        // Eight frames are enough for every finite row to finish, and a finished timer must give
        // up its key.
        if (c.repeat != forever) {
            EXPECT_FALSE(node->isScheduled("t"));
        }
    }
}

TEST_F(SchedulerTest, UnscheduleFromInsideCallbacks) {
    Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int aFires = 0, bFires = 0, updates = 0;
    a->schedule(
        [&](float) {
            ++aFires;
            // The closure reads its captures again on the next line, so it has to stay alive until
            // the call returns even though its timer is removed here.
            a->unschedule("a");  // itself
            b->unschedule("b");  // a timer later in this same tick
        },
        "a", 0.1f);
    b->schedule([&](float) { ++bFires; }, "b", 0.1f);
    struct SelfStopping : Node {
        int* count;
        void update(float) override {
            ++*count;
            unscheduleUpdate();
        }
    };
    auto* c = new SelfStopping();
    c->count = &updates;
    scene->addChild(autoreleased(c));
    c->scheduleUpdate();

    // A step of 0.2 exceeds the 0.1 interval, so both timers are due in frame 1; b stays at 0 only
    // because a runs first.
    frames(5, 0.2f);
    EXPECT_EQ(aFires, 1);
    EXPECT_EQ(bFires, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(director()->getScheduler()->getScheduledCount(), 0u);
}

TEST_F(SchedulerTest, RegistrationDuringATickStartsNextTickAndMayReuseTheKey) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<int> chain;
    std::vector<int> late;
    // A one-shot that schedules itself again under the same key from its own call.
    std::function<void(float)> once = [&](float) {
        chain.push_back(currentFrame());
        // The key still belongs to the timer now firing. The 0.25 delay equals one frame's dt, so
        // each link of the chain fires one frame after the last.
        if (chain.size() < 3) node->schedule(once, "again", 0, 0, 0.25f);
        if (chain.size() == 1) node->schedule([&](float) { late.push_back(currentFrame()); }, "late", 0, 0, 0);
    };
    node->schedule(once, "again", 0, 0, 0.25f);
    frames(6, 0.25f);
    EXPECT_EQ(chain, (std::vector<int>{1, 2, 3}));
    // Registered in frame 1: its first tick (frame 2) starts it, frame 3 fires it.
    EXPECT_EQ(late, (std::vector<int>{3}));
}

TEST_F(SchedulerTest, SchedulesWaitUntilTheNodeRunsAndPauseOnExit) {
    Scene* scene = runScene();
    RefPtr<Node> node(Node::create());  // schedules do not own their node
    int fires = 0;
    node->schedule([&](float) { ++fires; }, "t", 0.1f);
    frames(3, 0.2f);
    EXPECT_EQ(fires, 0);
    scene->addChild(node);
    frames(2, 0.2f);
    EXPECT_EQ(fires, 2);
    // Passing false keeps the timer registered but paused, so adding the node again resumes it
    // without another schedule call.
    node->removeFromParent(false);
    frames(2, 0.2f);
    EXPECT_EQ(fires, 2);
    EXPECT_TRUE(node->isScheduled("t"));
    scene->addChild(node);
    frames(1, 0.2f);
    EXPECT_EQ(fires, 3);
}

TEST_F(SchedulerTest, MemberTimersAreKeyedByMember) {
    struct Layerish : Node {
        int a = 0, b = 0;
        void tickA(float) { ++a; }
        void tickB(float) { ++b; }
    };
    Scene* scene = runScene();
    auto* n = new Layerish();
    scene->addChild(autoreleased(n));
    // Both timers share interval and signature; only the member pointer tells them apart, so
    // removing tickA after one frame leaves a at 1 while b reaches 2.
    n->schedule(&Layerish::tickA, 0.1f);
    n->schedule(&Layerish::tickB, 0.1f);
    EXPECT_TRUE(n->isScheduled(&Layerish::tickA));
    frames(1, 0.2f);
    n->unschedule(&Layerish::tickA);
    frames(1, 0.2f);
    EXPECT_EQ(n->a, 1);
    EXPECT_EQ(n->b, 2);
    EXPECT_FALSE(n->isScheduled(&Layerish::tickA));
    EXPECT_TRUE(n->isScheduled(&Layerish::tickB));
}

}  // namespace
}  // namespace zen::test
