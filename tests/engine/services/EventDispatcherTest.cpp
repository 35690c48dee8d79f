// EventDispatcher: draw order decides who hears first; one-by-one claims and swallowing; silence
// off the running scene; and handlers that change listeners or nodes while an event is delivered.
#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"

namespace zen::test {
namespace {

// Checks the order in which listeners hear touches and keys, and who is left out. Each test builds
// a small tree under the running scene, and listeners made by the helpers write the node's name
// and the phase into one shared list, heard. A touch is then sent straight to the dispatcher and
// the list is compared with the expected order. The Director is process-wide, so it is reset both
// before and after each test.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        scene->setName("scene");
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }

    // The parent keeps the node alive; the pointer returned is borrowed and goes stale once the
    // node is removed and released.
    Node* child(Node* parent, const std::string& name, int z = 0) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }
    // An all-at-once listener on `node` that notes the node's name for every phase it hears.
    EventListenerTouchAllAtOnce* listenAll(Node* node) {
        auto* l = EventListenerTouchAllAtOnce::create();
        // Copied into the handlers, so what they write does not depend on the node still existing
        // or keeping its name.
        const std::string name = node->getName();
        l->onTouchesBegan = [this, name](const std::vector<Touch*>&) { heard.push_back(name + ":began"); };
        l->onTouchesMoved = [this, name](const std::vector<Touch*>&) { heard.push_back(name + ":moved"); };
        l->onTouchesEnded = [this, name](const std::vector<Touch*>&) { heard.push_back(name + ":ended"); };
        dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // A one-by-one listener answers Began with claim, and hears Moved and Ended only if that was
    // true. Swallowing is set separately and matters only for a touch it has claimed.
    EventListenerTouchOneByOne* listenOne(Node* node, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        const std::string name = node->getName();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*) {
            heard.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*) { heard.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*) { heard.push_back(name + ":ended"); };
        dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // Makes a new Touch for each phase, so the id alone ties Began, Moved and Ended together as
    // one touch.
    void touch(TouchPhase phase, int id = 1) {
        // The RefPtr holds the touch through the dispatch, as the list passed on carries only a
        // raw pointer.
        RefPtr<Touch> t(autoreleased(new Touch(id, Vec2(10, 10))));
        dispatcher().dispatchTouches(phase, {t.get()});
    }

    // Borrowed from the Director, so it must not be used once the scene has been replaced and
    // released.
    Scene* scene = nullptr;
    std::vector<std::string> heard;
};

TEST_F(EventDispatcherTest, WhatIsDrawnLastHearsFirst) {
    Node* below = child(scene, "below", -1);  // drawn before the scene itself
    Node* a = child(scene, "a");
    Node* a1 = child(a, "a1");
    Node* b = child(scene, "b");          // same z as a, added later: drawn after a's subtree
    Node* top = child(scene, "top", -5);  // low local z, but a higher global z
    top->setGlobalZOrder(10);
    // The cast gives the list a single element type, since scene is a Scene pointer and the others
    // are Node pointers.
    for (Node* n : {static_cast<Node*>(scene), below, a, a1, b, top}) listenAll(n);
    touch(TouchPhase::Began);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"top:began", "b:began", "a1:began", "a:began", "scene:began", "below:began"}));
    // Changing the order between events changes who hears first.
    heard.clear();
    // Puts b under below, which sits at -1, so b is now drawn first and hears last. The order is
    // therefore worked out again after a change of z.
    b->setLocalZOrder(-2);
    touch(TouchPhase::Moved);
    EXPECT_EQ(heard.front(), "top:moved");
    EXPECT_EQ(heard.back(), "b:moved");
}

TEST_F(EventDispatcherTest, AClaimedTouchStaysWithItsClaimerAndSwallowingHidesItFromTheRest) {
    Node* back = child(scene, "back");
    Node* middle = child(scene, "middle");
    Node* front = child(scene, "front");
    listenAll(back);
    listenOne(middle, /*claim=*/true, /*swallow=*/true);
    // Asks to swallow but declines the touch, so the swallowing has no effect and middle still
    // gets its turn.
    listenOne(front, /*claim=*/false, /*swallow=*/true);
    touch(TouchPhase::Began);
    touch(TouchPhase::Moved);
    touch(TouchPhase::Ended);
    // front declined, middle claimed and swallowed: back's all-at-once listener never hears it.
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "middle:began", "middle:moved", "middle:ended"}));
}

TEST_F(EventDispatcherTest, WithoutSwallowingAClaimedTouchStillReachesTheOthers) {
    Node* back = child(scene, "back");
    Node* front = child(scene, "front");
    listenOne(back, true, false);
    listenOne(front, true, false);
    listenAll(back);
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    // Back appears twice in each phase because it has two listeners. The one-by-one listeners are
    // all served first, front before back, and the all-at-once one follows.
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "back:began", "back:began", "front:ended", "back:ended",
                                               "back:ended"}));
}

TEST_F(EventDispatcherTest, NodesOutsideTheRunningSceneAreSilent) {
    Node* detached = Node::create();
    detached->setName("detached");
    // No parent holds this node, so the RefPtr keeps it, and with it its listener, alive through
    // the test.
    RefPtr<Node> keep(detached);
    listenAll(detached);
    Scene* other = Scene::create();
    RefPtr<Scene> keepOther(other);
    listenAll(child(other, "elsewhere"));
    Node* hidden = child(scene, "hidden");
    listenAll(hidden);
    RefPtr<Node> keepHidden(hidden);
    // Without cleanup the listener stays registered, so the silence must come from the node being
    // outside the running scene.
    hidden->removeFromParent(/*cleanup=*/false);
    touch(TouchPhase::Began);
    EXPECT_TRUE(heard.empty());
    // All three are still registered: they are passed over at delivery, not removed.
    EXPECT_EQ(dispatcher().getListenerCount(), 3u);
}

TEST_F(EventDispatcherTest, ListenersGoWithTheirTargetAndItsDescendants) {
    Node* parent = child(scene, "parent");
    Node* kid = child(parent, "kid");
    listenAll(parent);
    listenAll(kid);
    listenAll(child(scene, "other"));
    dispatcher().removeEventListenersForTarget(parent, /*recursive=*/false);
    // Three listeners less the parent's own; the one on kid stays because the removal was not
    // recursive.
    EXPECT_EQ(dispatcher().getListenerCount(), 2u);
    // Brings the count back to three, so the recursive removal has both parent and kid to take
    // away, leaving one.
    listenAll(parent);
    dispatcher().removeEventListenersForTarget(parent, /*recursive=*/true);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    touch(TouchPhase::Began);
    EXPECT_EQ(heard, (std::vector<std::string>{"other:began"}));
}

TEST_F(EventDispatcherTest, HandlersMayRemoveListenersNodesAndReplaceTheSceneMidDispatch) {
    Node* back = child(scene, "back");
    Node* front = child(scene, "front");
    listenAll(back);
    auto* l = EventListenerTouchAllAtOnce::create();
    // The handler goes on using its captures after its own node is removed, so it relies on the
    // dispatcher keeping the listener alive until it returns.
    l->onTouchesBegan = [&](const std::vector<Touch*>&) {
        heard.push_back("front:began");
        back->removeFromParent();   // destroys back and its listener, which has not heard yet
        front->removeFromParent();  // and this handler's own node
        // Adding a listener in the middle of a dispatch must not upset the pass over the listeners
        // already under way.
        dispatcher().addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), scene);
        Director::getInstance()->replaceScene(Scene::create());
    };
    dispatcher().addEventListenerWithSceneGraphPriority(l, front);
    touch(TouchPhase::Began);
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began"}));
    Director::getInstance()->drawFrame(0.016f);  // the new scene takes over
    touch(TouchPhase::Ended);
    // Still only the first entry: the new scene has no listeners, and those of the old scene must
    // not hear the Ended.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(EventDispatcherTest, KeysGoToKeyboardListenersInDrawOrder) {
    std::vector<std::string> keys;
    for (const char* name : {"first", "second"}) {
        auto* l = EventListenerKeyboard::create();
        // Only the release handler is set, so the press sent first below adds nothing to keys. The
        // name points to a string literal and stays valid after the loop.
        l->onKeyReleased = [&keys, name](KeyCode code) {
            keys.push_back(std::string(name) + ":" + std::to_string(static_cast<int>(code)));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(l, child(scene, name));
    }
    dispatcher().dispatchKey(KeyCode::Back, true);
    dispatcher().dispatchKey(KeyCode::Back, false);
    // 6 is the numeric value of KeyCode::Back. The second node was added later at the same z, so
    // it is drawn on top and hears first.
    EXPECT_EQ(keys, (std::vector<std::string>{"second:6", "first:6"}));
}

}  // namespace
}  // namespace zen::test
