// Course upkeep as the layer scrolls: the height score, removals at half a height below the screen
// (with their bodies), one successor per background or bush, the bush rule that ends a pass, and the
// MoveDown backstop further down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimatedLetterLabel.h"
#include "GameplayFixture.h"
#include "MoveDown.h"
#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

namespace {

std::vector<zen::Node*> named(const HelloWorld* g, const std::string& name) {
    std::vector<zen::Node*> out;
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (child->getName() == name) out.push_back(child);
    return out;
}

bool onLayer(const HelloWorld* g, const zen::Node* node) {
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (child == node) return true;
    return false;
}

float worldY(const HelloWorld* g, const zen::Node* child) {
    return g->scrollLayer->convertToWorldSpace(child->getPosition()).y;
}

/// Moves one layer child to a screen height (its place on the layer is its parallax offset).
void moveTo(HelloWorld* g, zen::Node* child, float y) {
    const zen::RefPtr<zen::Node> hold(child);
    const float x = g->scrollLayer->convertToWorldSpace(child->getPosition()).x;
    const int z = child->getLocalZOrder();
    g->scrollLayer->removeChild(child, false);
    g->addToScrollLayer(child, z, zen::Vec2(x, y));
}

/// A coin bag with its sensor body at a screen point, as the placement leaves one.
zen::Sprite* bagAt(HelloWorld* g, zen::Vec2 p) {
    zen::Sprite* bag = MenuHelpers::frameSprite("bag.png");
    bag->setName("bag");
    bag->setPosition(p);
    g->addBox2dRectangleBody(bag, p, true);
    g->addToScrollLayer(bag, 1, p);
    return bag;
}

}  // namespace

class CourseUpkeep : public gameplay::GameplayFixture {
protected:
    HelloWorld* quietGame() {
        HelloWorld* g = startGame();
        if (!g) return nullptr;
        parkBall(g);
        clearCourse(g);
        return g;
    }
};

TEST_F(CourseUpkeep, TheHeightScoreIsTheBestClimbLessAMarginAndNeverFalls) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const float h = g->screenSize.height;
    const float boardBottom = g->boardSprite->getBoundingBox().getMinY();
    ASSERT_GT(boardBottom, 0);
    // Layer heights in play order (the layer goes down as the board climbs), and the score after each.
    struct Case {
        float layerY, score;
    };
    const float climbed = boardBottom - 0.4f * h;  // score = climbed − layer y, once positive
    const Case cases[] = {
        {0, 0},                // the lower edge sits below 0.4 h: nothing yet
        {climbed, 0},          // exactly at the margin
        {climbed - 700, 700},  // climbed 700 points past it
        {climbed - 300, 700},  // fell back: the score stays
        {climbed - 2500, 2500},
    };
    for (const Case& c : cases) {
        g->scrollLayer->setPositionY(c.layerY);
        g->updateHurdle(0);
        EXPECT_NEAR(g->score, c.score, 0.01f) << "layer at " << c.layerY;
    }
    EXPECT_EQ(g->scoreLabel->getString(), "2500");
}

// A background goes once its top is down to the 5-point overlap with the one above (its centre 5
// points above −h/2); a hair above that, it stays, and the one above still reaches the screen's top.
struct Edge {
    float aboveEdge;  // the lowest background's centre relative to −h/2
    bool removed;
};

class CourseUpkeepEdge : public CourseUpkeep, public ::testing::WithParamInterface<Edge> {};

TEST_P(CourseUpkeepEdge, ABackgroundGoesWhenItsTopIsDownToTheOverlapAndOneComesOnTop) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    std::vector<zen::Node*> before = named(g, "background");
    ASSERT_EQ(before.size(), 2u);
    const zen::RefPtr<zen::Node> lowest(before[0]);  // kept alive, so its address cannot come back
    zen::Node* top = before[1];
    const float h = lowest->getBoundingBox().size.height;
    // Bushes out of the way, so only the background is at stake.
    for (const char* side : {"bushLeft", "bushRight"})
        for (zen::Node* bush : named(g, side)) moveTo(g, bush, worldY(g, bush) + 3000);

    g->scrollLayer->setPositionY(g->scrollLayer->getPositionY() - (worldY(g, lowest.get()) + h / 2) +
                                 GetParam().aboveEdge);
    ASSERT_FLOAT_EQ(worldY(g, lowest.get()), -h / 2 + GetParam().aboveEdge);
    const int index = g->backgroundIndex;
    g->updateHurdle(0);

    const std::vector<zen::Node*> after = named(g, "background");
    ASSERT_EQ(after.size(), 2u);
    if (GetParam().removed) {
        EXPECT_FALSE(onLayer(g, lowest.get()));
        EXPECT_EQ(after[0], top);
        EXPECT_FLOAT_EQ(worldY(g, after[1]), worldY(g, top) + h - 5);
        EXPECT_EQ(g->backgroundIndex, index + 1);
    } else {
        EXPECT_EQ(after[0], lowest.get());
        EXPECT_EQ(g->backgroundIndex, index);
        EXPECT_GE(worldY(g, top) + h / 2, 1536) << "the upper background falls short of the screen's top";
    }
}

INSTANTIATE_TEST_SUITE_P(Course, CourseUpkeepEdge, ::testing::Values(Edge{0, true}, Edge{5, true}, Edge{5.5f, false}));

TEST_F(CourseUpkeep, ABushLeavingEndsThePassSoLaterChildrenWaitAFrame) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const int bodies = g->world->GetBodyCount();
    const zen::RefPtr<zen::Node> leaving(named(g, "bushLeft")[0]);  // alive: its address cannot come back
    zen::Node* staying = named(g, "bushLeft")[1];
    moveTo(g, leaving.get(), -leaving->getBoundingBox().size.height / 2 - 40);
    const zen::RefPtr<zen::Sprite> bag(bagAt(g, zen::Vec2(700, -2000)));  // items come after bushes in the layer
    ASSERT_EQ(g->world->GetBodyCount(), bodies + 1);

    g->updateHurdle(0);
    EXPECT_FALSE(onLayer(g, leaving.get()));
    const std::vector<zen::Node*> left = named(g, "bushLeft");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_FLOAT_EQ(worldY(g, left[1]), worldY(g, staying) + staying->getBoundingBox().size.height - 5);
    EXPECT_TRUE(onLayer(g, bag.get())) << "handled in the same pass as the bush";

    g->updateHurdle(0);
    EXPECT_FALSE(onLayer(g, bag.get()));
    EXPECT_EQ(g->world->GetBodyCount(), bodies) << "the bag's body stayed in the world";
    EXPECT_EQ(named(g, "bushLeft").size(), 2u);
    EXPECT_EQ(named(g, "bushRight").size(), 2u);
}

// The backstop: more than its own height below the screen, a child goes, with its body.
struct Far {
    float belowOwnHeight;  // centre relative to −(own height)
    bool removed;
};

class CourseUpkeepMoveDown : public CourseUpkeep, public ::testing::WithParamInterface<Far> {};

TEST_P(CourseUpkeepMoveDown, AnItemMoreThanItsHeightBelowGoesWithItsBody) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    auto* moveDown = dynamic_cast<MoveDown*>(g->scrollLayer->getComponent("MoveDown"));
    ASSERT_NE(moveDown, nullptr);
    const int bodies = g->world->GetBodyCount();
    const zen::RefPtr<zen::Sprite> bag(bagAt(g, zen::Vec2(700, 0)));
    moveTo(g, bag.get(), -bag->getBoundingBox().size.height + GetParam().belowOwnHeight);
    auto* body = static_cast<b2Body*>(bag->getUserData());
    g->bodiesToRemove.push_back(body);  // a contact had queued it: the queue must forget it too

    moveDown->update(1.0f / 60);
    EXPECT_EQ(onLayer(g, bag.get()), !GetParam().removed);
    EXPECT_EQ(g->world->GetBodyCount(), GetParam().removed ? bodies : bodies + 1);
    EXPECT_EQ(g->bodiesToRemove.empty(), GetParam().removed);
    g->bodiesToRemove.clear();
}

INSTANTIATE_TEST_SUITE_P(Course, CourseUpkeepMoveDown, ::testing::Values(Far{-1, true}, Far{0, false}));

TEST_F(CourseUpkeep, MoveDownReplacesABackgroundOrBushItHadToTake) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    auto* moveDown = dynamic_cast<MoveDown*>(g->scrollLayer->getComponent("MoveDown"));
    ASSERT_NE(moveDown, nullptr);
    const float h = named(g, "background")[0]->getBoundingBox().size.height;
    // One long stalled frame took the lowest row past −h at once; the upkeep never saw it at −h/2.
    g->scrollLayer->setPositionY(-h - 1.6f * h);
    moveDown->update(0.5f);
    for (const char* kind : {"background", "bushLeft", "bushRight"}) {
        const std::vector<zen::Node*> row = named(g, kind);
        ASSERT_EQ(row.size(), 2u) << kind;
        EXPECT_GE(worldY(g, row[0]), -h) << kind;
        EXPECT_NEAR(worldY(g, row[1]) - worldY(g, row[0]), row[0]->getBoundingBox().size.height - 5, 0.01f) << kind;
    }
}

// The frame step reads the layer's children right after the actions moved the layer, before any
// visit: their places must already be current.
TEST(CourseScrollLayer, ChildrenFollowTheLayerAtOnceVerticallyAndStayPutHorizontally) {
    zen::RefPtr<zen::Node> root(zen::Node::create());
    zen::ParallaxNode* layer = zen::ParallaxNode::create();
    root->addChild(layer);
    zen::Sprite* item = zen::Sprite::create();
    layer->addChild(item, 1, zen::Vec2(0, 1), zen::Vec2(300, 800));
    const struct {
        zen::Vec2 layerAt, itemWorld;
    } cases[] = {{{0, -500}, {300, 300}}, {{40, -1700}, {300, -900}}, {{-25, 0}, {300, 800}}};
    for (const auto& c : cases) {
        layer->setPosition(c.layerAt);
        EXPECT_EQ(layer->convertToWorldSpace(item->getPosition()), c.itemWorld) << c.layerAt.x << "," << c.layerAt.y;
    }
}
