// Node: hierarchy order, lookups, transforms and conversions, opacity, visiting, life cycle.
#include <string>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/render/Renderer.h"
#include "tests/engine/core/CoreFixture.h"

namespace zen::test {
namespace {

class NodeTest : public CoreTest {};

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndLookUpByNameAndTag) {
    Node* parent = Node::create();
    auto add = [&](const char* name, int z) {
        Node* n = Node::create();
        parent->addChild(n, z, std::string(name));
        return n;
    };
    add("a", 0);
    Node* b = add("b", -1);
    add("c", 0);
    add("d", 2);
    Node* e = add("e", -1);
    auto names = [&] {
        std::string s;
        for (Node* n : parent->getChildren()) s += n->getName();
        return s;
    };
    EXPECT_EQ(names(), "beacd");
    b->setLocalZOrder(5);
    EXPECT_EQ(names(), "eacdb");
    e->setLocalZOrder(0);  // keeps its arrival among the z 0 siblings
    EXPECT_EQ(names(), "acedb");

    Node* tagged = Node::create();
    parent->addChild(tagged, 0, 42);
    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(parent->getChildByName("c")->getName(), "c");
    EXPECT_EQ(parent->getChildByName("zz"), nullptr);
    parent->removeChildByName("c");
    parent->removeChildByTag(42);
    EXPECT_EQ(names(), "aedb");

    // A second parent is refused; the node stays where it is.
    Node* other = Node::create();
    other->addChild(b);
    EXPECT_EQ(b->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

// Parent: 40x20, anchor centre, at (100, 50), scale 2, turned 90 degrees clockwise.
// Child: at (30, 10) in the parent's content space, anchor (0, 0), scale 0.5, turned -90.
TEST_F(NodeTest, ConversionsWithNestedRotationScaleAndAnchor) {
    Node* parent = Node::create();
    parent->setContentSize(Size(40, 20));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(100, 50);
    parent->setScale(2);
    parent->setRotation(90);
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setPosition(30, 10);
    child->setScale(0.5f);
    child->setRotation(-90);
    parent->addChild(child);

    // Parent point p: subtract the anchor (20, 10), double, turn clockwise ((x, y) -> (y, -x)), move.
    expectNear(parent->convertToWorldSpace(Vec2(20, 10)), Vec2(100, 50));
    expectNear(parent->convertToWorldSpace(Vec2(30, 10)), Vec2(100, 30));
    expectNear(parent->convertToWorldSpace(Vec2(20, 20)), Vec2(120, 50));
    // Net child transform: scale 1 and no rotation, origin at world (100, 30).
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 30));
    expectNear(child->convertToWorldSpace(Vec2(4, 6)), Vec2(104, 36));
    expectNear(child->convertToNodeSpace(Vec2(104, 36)), Vec2(4, 6));
    expectNear(parent->convertToNodeSpace(Vec2(120, 50)), Vec2(20, 20));

    // The turned parent's box in its own parent's space: 40 tall, 80 wide swapped.
    Rect box = parent->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 80, 1e-3f);
    EXPECT_NEAR(box.getMinY(), 10, 1e-3f);
    EXPECT_NEAR(box.size.width, 40, 1e-3f);
    EXPECT_NEAR(box.size.height, 80, 1e-3f);

    // Changing a field after a conversion must not leave a stale transform behind.
    parent->setRotation(0);
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(120, 50));
}

TEST_F(NodeTest, OpacityCascadesAndVisitDrawsInZOrderSkippingHidden) {
    struct Recorder : Node {
        std::vector<std::string>* out;
        void draw(Renderer&, const AffineTransform& world) override {
            out->push_back(getName() + ":" + std::to_string(getDisplayedOpacity()) + "@" +
                           std::to_string(static_cast<int>(world.tx)));
        }
    };
    std::vector<std::string> drawn;
    auto make = [&](const char* name) {
        auto* r = new Recorder();
        r->out = &drawn;
        r->setName(name);
        return autoreleased(r);
    };
    Recorder* root = make("root");
    root->setPosition(10, 0);
    root->setOpacity(128);
    Recorder* over = make("over");
    Recorder* under = make("under");
    Recorder* hidden = make("hidden");
    Recorder* inner = make("inner");
    root->addChild(over, 1);
    root->addChild(under, -1);
    root->addChild(hidden, 0);
    hidden->setVisible(false);
    hidden->addChild(inner);
    over->setOpacity(128);
    over->setPosition(5, 0);
    EXPECT_EQ(over->getDisplayedOpacity(), 64);

    Renderer renderer;  // no GL work happens until render()
    root->visit(renderer, VisitContext());
    EXPECT_EQ(drawn, (std::vector<std::string>{"under:128@10", "root:128@10", "over:64@15"}));
}

TEST_F(NodeTest, ComponentsRunWhileTheOwnerRuns) {
    struct Counter : Component {
        Counter() : Component("counter") {}
        int updates = 0;
        void update(float) override { ++updates; }
    };
    Scene* scene = runScene();
    RefPtr<Node> n(Node::create());
    auto* c = new Counter();
    n->addComponent(autoreleased(c));
    frames(2, 0.1f);
    EXPECT_EQ(c->updates, 0);
    scene->addChild(n);
    frames(2, 0.1f);
    EXPECT_EQ(c->updates, 2);
    EXPECT_EQ(n->getComponent("counter"), c);
    RefPtr<Component> keep(c);
    n->removeComponent("counter");
    frames(1, 0.1f);
    EXPECT_EQ(c->updates, 2);
    EXPECT_EQ(c->getOwner(), nullptr);
}

TEST_F(NodeTest, DestructionUnregistersEverything) {
    Scene* scene = runScene();
    bool alive = false;
    Node* n = TrackedNode::create(&alive);
    scene->addChild(n);
    int fires = 0;
    n->schedule([&](float) { ++fires; }, "t", 0);
    n->scheduleUpdate();
    frames(2, 0.1f);
    EXPECT_EQ(fires, 1);
    // Without clean-up the schedules stay registered; destroying the node must drop them.
    RefPtr<Node> keep(n);
    n->removeFromParent(false);
    keep.reset();
    EXPECT_FALSE(alive);
    EXPECT_EQ(director()->getScheduler()->getScheduledCount(), 0u);
    frames(2, 0.1f);
    EXPECT_EQ(fires, 1);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    EXPECT_FALSE(b->isRunning());
    scene->addChild(a);
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(b->getScene(), scene);
    RefPtr<Node> keep(a);
    a->removeFromParent();
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(b->getScene(), nullptr);
}

}  // namespace
}  // namespace zen::test
