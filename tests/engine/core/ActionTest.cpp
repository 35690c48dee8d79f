// Actions: end states, easing curves, sequences, repeats, tags, and actions that remove nodes.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/action/Ease.h"
#include "tests/engine/core/CoreFixture.h"

namespace zen::test {
namespace {

// Steps engine actions with fixed frame times and compares the nodes they drive with values worked
// out beforehand. The fixture gives each test a reset director, a running scene and one attached
// node; tests add nodes of their own when they need a clean start. Time moves just through
// frames(), which hands the same dt to drawFrame for each frame, so an action's progress is the
// sum of the steps since it began running. Many tests use steps of 0.25 or 0.5, which floats hold
// exactly, so frame numbers and end positions can be compared without tolerance.
class ActionTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The base SetUp resets the director, so the scene has to be started after that call.
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// One row of the end-state table. The action comes from a factory, so it is made in its own loop
// pass, after prepare has set the node's starting state.
struct EndStateCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    std::function<void(Node*)> check;
};

// A 1 s action stepped with dt = 0.3 overshoots in frame 4; the end state must still be exact.
TEST_F(ActionTest, EndStatesAreExactTable) {
    auto none = [](Node*) {};
    // MoveBy's expected value is the single float sum of start and delta; adding up rounded
    // per-frame steps could end slightly off it. RotateTo from 350 to 10 must read 10 at the end,
    // not the 370 that a plain 20-degree upward turn would leave.
    const EndStateCase cases[] = {
        {"MoveBy", [](Node* n) { n->setPosition(0.1f, 0.2f); }, [] { return MoveBy::create(1, Vec2(0.7f, -0.3f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.2f) + Vec2(0.7f, -0.3f)); }},
        {"MoveTo", [](Node* n) { n->setPosition(0.1f, 0.2f); }, [] { return MoveTo::create(1, Vec2(0.3f, 0.7f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.3f, 0.7f)); }},
        {"JumpBy lands", [](Node* n) { n->setPosition(5, 5); }, [] { return JumpBy::create(1, Vec2(10, 3), 40, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(15, 8)); }},
        {"JumpTo", none, [] { return JumpTo::create(1, Vec2(0.3f, 0.9f), 40, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.3f, 0.9f)); }},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1, 90); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 100.0f); }},
        {"RotateTo the short way", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 10.0f); }},
        {"ScaleTo x y", none, [] { return ScaleTo::create(1, 0.3f, 1.7f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.3f);
             EXPECT_EQ(n->getScaleY(), 1.7f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(3); }, [] { return ScaleBy::create(1, 0.5f, 2.0f); },
         [](Node* n) {
             // ScaleBy multiplies the starting scale: 3 * 0.5 = 1.5 in x and 3 * 2 = 6 in y.
             EXPECT_EQ(n->getScaleX(), 1.5f);
             EXPECT_EQ(n->getScaleY(), 6.0f);
         }},
        {"TintTo", none, [] { return TintTo::create(1, 10, 200, 33); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3(10, 200, 33)); }},
        {"FadeOut", none, [] { return FadeOut::create(1); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeIn", [](Node* n) { n->setOpacity(3); }, [] { return FadeIn::create(1); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeTo", none, [] { return FadeTo::create(1, 77); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
        {"Blink restores visibility", none, [] { return Blink::create(1, 3); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"eased MoveTo", none, [] { return EaseExponentialOut::create(MoveTo::create(1, Vec2(0.3f, 0.1f))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.3f, 0.1f)); }},
        {"elastic MoveTo", none, [] { return EaseElasticOut::create(MoveTo::create(1, Vec2(0.3f, 0.1f))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.3f, 0.1f)); }},
        {"Place", none, [] { return Place::create(Vec2(4, 2)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(4, 2)); }},
        {"Hide", none, [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    for (const EndStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node per case keeps the position, scale or visibility left by one action out of
        // the next case.
        Node* n = Node::create();
        scene->addChild(n);
        c.prepare(n);
        n->runAction(c.make());
        frames(4, 0.3f);
        c.check(n);
        // Reaching the end state is not enough: the finished action must also have been dropped
        // from the node.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

// With a duration of 0 there is no span to divide elapsed time by, so progress has to go straight
// to the end. The sequence shows that two zero-length steps in a row both finish in one frame
// instead of taking a frame each.
TEST_F(ActionTest, ZeroDurationFinishesInItsFirstStep) {
    node->runAction(MoveBy::create(0, Vec2(3, 4)));
    node->runAction(Sequence::create({DelayTime::create(0), ScaleTo::create(0, 2)}));
    frames(1, 0.016f);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// One point on one curve. The wrapped move lasts 1 s, so t is both the frame time to step and the
// progress reached; expected is the curve's value there, where 1 means the full distance.
struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float t;
    float expected;
};

// Reference values worked out by hand from the curve definitions.
TEST_F(ActionTest, EasingCurvesTable) {
    auto sineIn = [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); };
    auto sineOut = [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); };
    auto sineInOut = [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); };
    auto expIn = [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); };
    auto expOut = [](ActionInterval* a) -> ActionInterval* { return EaseExponentialOut::create(a); };
    auto expInOut = [](ActionInterval* a) -> ActionInterval* { return EaseExponentialInOut::create(a); };
    auto bounce = [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); };
    auto elastic = [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a); };
    // Two rows traced: exponential in is 2^(10(t - 1)), so t = 0.5 gives 2^-5 = 1/32. Bounce out
    // at 0.5 is in the second arc: 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 = 0.015625 + 0.75 =
    // 0.765625. At 1/2.75 the first and second arcs both give 1, so rounding at the boundary
    // cannot change the result.
    const EaseCase cases[] = {
        {"sine in 0.5", sineIn, 0.5f, 1.0f - std::sqrt(0.5f)},
        {"sine out 0.5", sineOut, 0.5f, std::sqrt(0.5f)},
        {"sine in-out 0.25", sineInOut, 0.25f, 0.5f - 0.5f * std::sqrt(0.5f)},
        {"sine in-out 0.5", sineInOut, 0.5f, 0.5f},
        {"exponential in 0.5", expIn, 0.5f, 1.0f / 32.0f},
        {"exponential out 0.5", expOut, 0.5f, 1.0f - 1.0f / 32.0f},
        {"exponential in-out 0.25", expInOut, 0.25f, 1.0f / 64.0f},
        {"exponential in-out 0.75", expInOut, 0.75f, 1.0f - 1.0f / 64.0f},
        {"bounce out 0.5", bounce, 0.5f, 0.765625f},
        {"bounce out first landing", bounce, 1.0f / 2.75f, 1.0f},
        {"bounce out 0.25", bounce, 0.25f, 7.5625f / 16.0f},
        // Period 0.3: at t = 0.15 the sine peaks (overshoot), at t = 0.1 it is at 30 degrees.
        {"elastic out overshoots", elastic, 0.15f, 1.0f + std::pow(2.0f, -1.5f)},
        {"elastic out 0.1", elastic, 0.1f, 1.25f},
        {"elastic out 0.25 undershoots", elastic, 0.25f, 1.0f - 0.5f * std::pow(2.0f, -2.5f)},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Through a real action: progress t of a 100-point move puts the node at 100 * ease(t).
        Node* n = Node::create();
        // Moves from earlier cases are still unfinished and go on during later frames. That does
        // no harm, as each node is checked before the next step.
        scene->addChild(n);
        n->runAction(c.wrap(MoveBy::create(1, Vec2(100, 0))));
        if (c.t > 0) frames(1, c.t);
        // A tolerance of 1e-3 on a 100-point move allows an error of 1e-5 in the curve value.
        EXPECT_NEAR(n->getPositionX(), 100.0f * c.expected, 1e-3f);
    }
}

TEST_F(ActionTest, SequenceCallFiresWhenTheElapsedTimeReachesTheSum) {
    struct Case {
        float dt;
        std::vector<float> delays;
        int expectedFrame;
    };
    // The call belongs to the first frame whose total time reaches the sum of the delays: steps of
    // 0.4 pass 0.5 in frame 2 (0.8 s). Neither 1/60 nor 0.1 is exact in binary, yet rounding must
    // not push the call from frame 30 to 31, or from 7 to 8.
    const Case cases[] = {
        {0.25f, {0.25f, 0.5f}, 3}, {1.0f / 60.0f, {0.5f}, 30}, {1.0f / 60.0f, {0.2f, 0.3f}, 30},
        {0.1f, {0.7f}, 7},         {0.4f, {0.5f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " first delay " << c.delays[0]);
        int firedIn = 0;
        // This is the number of frames already run, since the director's count carries on from
        // case to case. In the next frame currentFrame() is one higher, so firedIn counts from 1,
        // and 0 means the call never came.
        const int before = currentFrame() - 1;
        std::vector<FiniteTimeAction*> steps;
        for (float d : c.delays) steps.push_back(DelayTime::create(d));
        steps.push_back(CallFunc::create([&] { firedIn = currentFrame() - before; }));
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(Sequence::create(steps));
        // The three spare frames let a late call report its real frame in the failure message, and
        // a second call would overwrite firedIn and show up too.
        frames(c.expectedFrame + 3, c.dt);
        EXPECT_EQ(firedIn, c.expectedFrame);
    }
}

TEST_F(ActionTest, InstantActionsAtBoundariesRunInTheSameFrame) {
    std::vector<std::string> log;
    // Each mark logs its name with the frame it ran in, so a single comparison covers both order
    // and timing.
    auto mark = [&](const char* what) {
        return CallFunc::create(
            [&log, what, this] { log.push_back(std::string(what) + "@" + std::to_string(currentFrame())); });
    };
    node->runAction(Sequence::create({mark("start"), DelayTime::create(0.5f), mark("a"), mark("b"),
                                      MoveBy::create(0.5f, Vec2(10, 0)), mark("end")}));
    frames(5, 0.25f);
    // At 0.25 s a frame, the delay ends in frame 2 and the move in frame 4. Both a and b run in
    // the frame that ends the delay, since an instant action uses up no time. The numbers start at
    // 1 because SetUp reset the director.
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "a@2", "b@2", "end@4"}));
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
}

TEST_F(ActionTest, RepeatForeverMovesOnOneNodeAddUp) {
    // Two endless downward scrolls plus a one-off sideways move, as the scroll layer runs them.
    node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(0, -10))));
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(0, -4))));
    node->runAction(MoveBy::create(0.5f, Vec2(5, 0)));
    frames(8, 0.25f);
    // In 2 s the first scroll makes 2 rounds of -10 and the second 4 rounds of -4. The sum comes
    // out right only if each move adds its own change to the current position instead of writing
    // start plus progress.
    EXPECT_EQ(node->getPosition(), Vec2(5, -20 - 16));

    // A frame time that does not divide the period carries the rest into the next round.
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(RepeatForever::create(MoveBy::create(1, Vec2(0, -10))));
    // Frame 4 ends at 1.2 s, and the extra 0.2 s must count towards round two. If it were dropped,
    // each round would take 4 whole frames and ten frames would reach only -26.
    frames(10, 0.3f);
    EXPECT_NEAR(other->getPositionY(), -30.0f, 1e-3f);
    // A stall longer than several rounds keeps the pace too.
    frames(1, 2.5f);
    EXPECT_NEAR(other->getPositionY(), -55.0f, 1e-3f);
}

TEST_F(ActionTest, RepeatSpawnAndRepeatForeverWithCalls) {
    int calls = 0;
    // Each round takes one frame here, so there are 2 calls after two frames. The third round is
    // the last, and the count stays at 3 through the remaining frames.
    node->runAction(
        Repeat::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })}), 3));
    // A spawn lasts as long as its longest member: the move ends after 0.25 s and must hold at (1,
    // 0) while the rotation runs on to 1 s.
    node->runAction(Spawn::create({MoveBy::create(0.25f, Vec2(1, 0)), RotateBy::create(1, 90)}));
    int ticks = 0;
    Node* other = Node::create();
    scene->addChild(other);
    // The call leads each round, so the frame that ends round four at 2.0 s also starts round five
    // and brings the fifth tick.
    other->runAction(
        RepeatForever::create(Sequence::create({CallFunc::create([&] { ++ticks; }), DelayTime::create(0.5f)})));
    frames(2, 0.25f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(1, 0));
    frames(6, 0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getRotation(), 90.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(ticks, 5);  // at 0, 0.5, 1.0, 1.5 and 2.0 s
}

TEST_F(ActionTest, StopAndGetByTag) {
    Action* scroll = node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(0, -100))));
    scroll->setTag(1);
    Action* slow = node->runAction(MoveBy::create(10, Vec2(50, 0)));
    slow->setTag(777);
    node->runAction(RotateBy::create(10, 90));
    EXPECT_EQ(node->getActionByTag(1), scroll);
    EXPECT_EQ(node->getActionByTag(777), slow);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    frames(1, 0.5f);
    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // Only the slow move still changes the position: x is 50 * 1 s / 10 s = 5, while y stays at
    // the -50 reached before the stop. Stopping an action leaves the node where it is.
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), -50.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CloneRunsIndependentlyAndReverseUndoes) {
    // The RefPtr keeps the sequence alive after its run has ended, because reverse() is called on
    // it later.
    RefPtr<Sequence> move(Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 20))}));
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(move);
    // A running action carries its own target and elapsed time, so the second node needs a clone
    // and cannot share the sequence.
    other->runAction(move->clone());
    frames(4, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(other->getPosition(), Vec2(10, 20));
    node->runAction(move->reverse());
    frames(4, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // Not every ease can be reversed: bounce out answers null, so callers have to check the result
    // before running it.
    EXPECT_EQ(EaseBounceOut::create(MoveBy::create(1, Vec2()))->reverse(), nullptr);
    EXPECT_NE(EaseSineIn::create(MoveBy::create(1, Vec2()))->reverse(), nullptr);
}

TEST_F(ActionTest, ActionsWaitUntilTheNodeRuns) {
    Node* loose = Node::create();
    loose->runAction(MoveBy::create(1, Vec2(10, 0)));
    frames(2, 0.25f);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    scene->addChild(loose);
    frames(2, 0.25f);
    // Time spent outside the scene is not made up later. Just the two frames after addChild count,
    // 0.5 s of a 1 s move of 10.
    EXPECT_EQ(loose->getPosition(), Vec2(5, 0));
}

TEST_F(ActionTest, RemovalWithCleanupStopsActionsAndFreesTheNode) {
    bool alive = false;
    Node* child = TrackedNode::create(&alive);
    node->addChild(child);
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    child->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    grandchild->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    int fires = 0;
    grandchild->schedule([&](float) { ++fires; }, "t", 0.1f);
    frames(1, 0.5f);
    // The frame spans five intervals of 0.1 s, but the callback fires once, not once per interval.
    EXPECT_EQ(fires, 1);
    node->removeChild(child, true);
    // Cleanup reaches the whole subtree: the grandchild's rotation is gone as well, and at once,
    // before another frame runs.
    EXPECT_EQ(director()->getActionManager()->getTotalRunningActions(), 0u);
    frames(2, 0.5f);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(alive);
}

TEST_F(ActionTest, RemovalWithoutCleanupKeepsActionsForLater) {
    // The test holds its own reference, as the parent's one goes away while the child is detached.
    RefPtr<Node> child(Node::create());
    node->addChild(child);
    child->runAction(MoveBy::create(1, Vec2(8, 0)));
    frames(1, 0.25f);
    child->removeFromParent(false);
    frames(2, 0.25f);
    // One frame covered a quarter of the 8 points. The two detached frames add nothing, and after
    // re-adding, three frames finish the remaining 0.75 s from where the move paused.
    EXPECT_EQ(child->getPosition(), Vec2(2, 0));
    node->addChild(child);
    frames(3, 0.25f);
    EXPECT_EQ(child->getPosition(), Vec2(8, 0));
}

// Actions that tear down nodes in the middle of the action pass.
TEST_F(ActionTest, ActionsMayRemoveTheirTargetsAndOtherNodesMidPass) {
    bool selfAlive = false, parentAlive = false, victimAlive = false, childAlive = false;
    Node* self = TrackedNode::create(&selfAlive);
    node->addChild(self);
    bool ranAfterRemoval = false;
    // RemoveSelf stops the very sequence it is part of, so the call after it must not run although
    // it is due in the same frame.
    self->runAction(Sequence::create(
        {DelayTime::create(0.25f), RemoveSelf::create(), CallFunc::create([&] { ranAfterRemoval = true; })}));

    Node* parent = TrackedNode::create(&parentAlive);
    node->addChild(parent);
    Node* child = TrackedNode::create(&childAlive);
    parent->addChild(child);
    bool ranAfterParentRemoval = false;
    // Removing the parent takes down the child whose sequence is executing at that moment. The
    // sequence has to survive until its step returns, yet must not go on to its next call.
    child->runAction(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([parent] { parent->removeFromParent(); }),
                          CallFunc::create([&] { ranAfterParentRemoval = true; })}));

    // A node later in the pass, removed by an earlier one's call.
    Node* killer = Node::create();
    node->addChild(killer);
    Node* victim = TrackedNode::create(&victimAlive);
    node->addChild(victim);
    victim->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    killer->runAction(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([victim] { victim->removeFromParent(); })}));

    frames(1, 0.25f);
    EXPECT_FALSE(ranAfterRemoval);
    EXPECT_FALSE(ranAfterParentRemoval);
    EXPECT_FALSE(selfAlive);
    EXPECT_FALSE(parentAlive);
    EXPECT_FALSE(childAlive);
    EXPECT_FALSE(victimAlive);
    EXPECT_EQ(node->getChildrenCount(), 1u);  // the killer
    // Two more frames make the action manager walk its remaining entries again, which would touch
    // a freed node or action if one were still listed.
    frames(2, 0.25f);
}

TEST_F(ActionTest, CallThatReplacesTheSceneAndClearsEverything) {
    bool oldAlive = false;
    // This drops the fixture's scene so that a tracked one can run; scene and node must not be
    // used from here on.
    director()->reset();
    Scene* first = TrackedScene::create(&oldAlive);
    director()->runWithScene(first);
    Node* n = Node::create();
    first->addChild(n);
    n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    // replaceScene only queues the new scene, so getRunningScene() inside the call still returns
    // the old one. Clearing its children therefore removes n, the node whose action is making this
    // call.
    n->runAction(Sequence::create({DelayTime::create(0.25f), CallFunc::create([this] {
                                       director()->replaceScene(Scene::create());
                                       Director::getInstance()->getRunningScene()->removeAllChildren();
                                   })}));
    frames(1, 0.25f);
    EXPECT_TRUE(oldAlive);  // replacement waits for the next frame
    frames(1, 0.25f);
    EXPECT_FALSE(oldAlive);
    EXPECT_EQ(director()->getActionManager()->getTotalRunningActions(), 0u);
}

}  // namespace
}  // namespace zen::test
