// What a new background carries: the hurdle (spacing and the on-screen refusal), pickups at random
// free spots (with a bounded number of tries), the one power-up per plan, and slot 9 upside down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "engine/render/SpriteFrame.h"

namespace {

int countNamed(const HelloWorld* g, const std::string& name) {
    int n = 0;
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (child->getName() == name) ++n;
    return n;
}

zen::Node* lastNamed(const HelloWorld* g, const std::string& name) {
    zen::Node* found = nullptr;
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (child->getName() == name) found = child;
    return found;
}

float worldY(const HelloWorld* g, const zen::Node* child) {
    return g->scrollLayer->convertToWorldSpace(child->getPosition()).y;
}

/// A hurdle sprite with its body at a screen height, as addHurdle leaves one.
zen::Sprite* hurdleAt(HelloWorld* g, float y) {
    zen::Sprite* hurdle = zen::Sprite::create();
    hurdle->setName("hurdle");
    g->addToScrollLayer(hurdle, 1, zen::Vec2(g->screenSize.width / 2, y));
    b2BodyDef def;
    def.position.Set(g->screenSize.width / 64, y / 32);
    b2Body* body = g->world->CreateBody(&def);
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(hurdle);
    hurdle->setUserData(body);
    return hurdle;
}

/// How many lrand48 draws `fn` took, given the series starts at `seed`.
template <class Fn>
int drawsTaken(unsigned short seed, Fn fn) {
    srand48(seed);
    fn();
    const long next = lrand48();
    srand48(seed);
    for (int n = 0; n < 10000; ++n)
        if (lrand48() == next) return n;
    return -1;
}

}  // namespace

class CoursePlacement : public gameplay::GameplayFixture {
protected:
    HelloWorld* quietGame() {
        HelloWorld* g = startGame();
        if (!g) return nullptr;
        parkBall(g);
        clearCourse(g);
        return g;
    }
};

TEST_F(CoursePlacement, OnlySlotNineIsShownUpsideDown) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->backgroundIndex, 2);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass runs in theme 2
        for (int slot = pass == 0 ? 2 : 0; slot <= 10; ++slot) {
            ASSERT_EQ(g->backgroundIndex, slot);
            g->addBackground(true);
            auto* placed = dynamic_cast<zen::Sprite*>(lastNamed(g, "background"));
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed->isFlippedY(), slot == 9) << "theme " << g->theme << " slot " << slot;
            EXPECT_FALSE(placed->isFlippedX());
        }
    }
}

// The next hurdle's spot is one background up: y = H + h/2 − offset, here 2304 on a still layer.
struct Spacing {
    float existingDy;  // an existing hurdle's centre relative to that spot
    bool placed;
};

class CoursePlacementSpacing : public CoursePlacement, public ::testing::WithParamInterface<Spacing> {};

TEST_P(CoursePlacementSpacing, NoHurdleWithin1200PointsAboveOrBelow) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const float H = g->backgroundSprite->getBoundingBox().size.height;
    const float spot = H + g->screenSize.height / 2;
    zen::Sprite* existing = hurdleAt(g, spot + GetParam().existingDy);

    EXPECT_EQ(g->checkIfHurdleAlreadyExistAtNextBackground(spot), !GetParam().placed);
    g->backgroundIndex = 3;  // types 2 to 9 all have shapes in theme 1
    g->addHurdle(false);
    ASSERT_EQ(countNamed(g, "hurdle"), GetParam().placed ? 2 : 1);
    if (GetParam().placed) {
        zen::Node* hurdle = lastNamed(g, "hurdle");
        ASSERT_NE(hurdle, existing);
        EXPECT_FLOAT_EQ(worldY(g, hurdle), spot);
        auto* body = static_cast<b2Body*>(hurdle->getUserData());
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body->GetFixtureList(), nullptr);
        EXPECT_FLOAT_EQ(body->GetPosition().y * 32, spot);
    }
}

INSTANTIATE_TEST_SUITE_P(Course, CoursePlacementSpacing,
                         ::testing::Values(Spacing{1199.5f, false}, Spacing{1200, true}, Spacing{-1199.5f, false},
                                           Spacing{-1200, true}));

// A pickup whose every spot overlaps something is tried at 11 spots (22 draws) and stays at the last.
TEST_F(CoursePlacement, APickupThatKeepsOverlappingIsTriedAtElevenSpotsAndStaysAtTheLast) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const float H = g->backgroundSprite->getBoundingBox().size.height;
    constexpr unsigned short kSeed = 77;

    // Free course: one spot.
    EXPECT_EQ(drawsTaken(kSeed, [&] { g->placePickup("bag.png", "bag", H, 0); }), 2);

    // A slab over the whole course.
    b2BodyDef def;
    def.position.Set(g->screenSize.width / 64, 100);
    b2Body* slab = g->world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(200, 200);
    slab->CreateFixture(&box, 0);
    EXPECT_EQ(drawsTaken(kSeed, [&] { g->placePickup("suitcase.png", "suitcase", H, 0); }), 22);

    zen::Node* item = lastNamed(g, "suitcase");
    ASSERT_NE(item, nullptr);
    const zen::Size size = item->getBoundingBox().size;
    srand48(kSeed);
    long a = 0, b = 0;
    for (int spot = 0; spot < 11; ++spot) {
        a = lrand48();
        b = lrand48();
    }
    const long xRange = static_cast<long>(g->screenSize.width - size.width - 440);
    const long yRange = static_cast<long>(H - size.height);
    const float x = static_cast<float>(a % xRange + static_cast<long>(size.width * 0.5f + 220));
    const float y = std::trunc(static_cast<float>(b % yRange) + std::trunc(size.width * 0.5f) + H);
    const zen::Vec2 at = g->scrollLayer->convertToWorldSpace(item->getPosition());
    EXPECT_FLOAT_EQ(at.x, x);
    EXPECT_FLOAT_EQ(at.y, y);
    auto* body = static_cast<b2Body*>(item->getUserData());
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().x * 32, x);
    EXPECT_FLOAT_EQ(body->GetPosition().y * 32, y);
    EXPECT_TRUE(body->GetFixtureList()->IsSensor());
}

// A screen too narrow (or a picture too big) for the random range: the spot is the range's start,
// never a division by zero.
TEST_F(CoursePlacement, APickupWithNoRoomGoesToTheStartOfItsRange) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->screenSize.width = 300;  // W − w − 440 < 0
    g->placePickup("magnet.png", "magnet", 0, 0);
    zen::Node* item = lastNamed(g, "magnet");
    ASSERT_NE(item, nullptr);
    const zen::Size size = item->getBoundingBox().size;
    EXPECT_FLOAT_EQ(g->scrollLayer->convertToWorldSpace(item->getPosition()).x, std::trunc(size.width * 0.5f + 220));
}

TEST_F(CoursePlacement, ThePowerUpComesOncePerPlanWhileBagsComeAgain) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const int slot = 5;  // background index 4
    g->powerUpSlots = {slot};
    g->bagSlots = {slot, 1, 2};
    g->suitcaseSlots = {1, 2};
    g->magnetSlots = {1, 2};
    g->backgroundIndex = slot - 1;
    g->addHurdle(false);
    g->addHurdle(false);  // the same slot populated again, as after a speed boost
    EXPECT_EQ(countNamed(g, "powerUp"), 1);
    EXPECT_EQ(countNamed(g, "bag"), 2);
    EXPECT_EQ(countNamed(g, "suitcase"), 0);
    EXPECT_TRUE(g->powerUpSlots.empty());
}

// The transition background gets magic walls from the layout file and nothing else.
TEST_F(CoursePlacement, TheTransitionBackgroundGetsWallsOnly) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->bagSlots = {1, 2, 3};
    g->backgroundIndex = 10;
    const int bodies = g->world->GetBodyCount();
    g->addHurdle(false);
    int walls = 0;
    for (zen::Node* child : g->scrollLayer->getChildren()) {
        const std::string& n = child->getName();
        if (n == "background" || n == "bushLeft" || n == "bushRight") continue;
        EXPECT_EQ(n, "MagicWall");
        ++walls;
        auto* body = static_cast<b2Body*>(child->getUserData());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(reinterpret_cast<zen::Node*>(body->GetUserData().pointer), child);
        EXPECT_NEAR(body->GetAngle(), -child->getRotation() * b2_pi / 180, 1e-5);
    }
    EXPECT_GT(walls, 0);
    EXPECT_EQ(g->world->GetBodyCount(), bodies + walls);
}
