// The gameplay frame step: its holds, the idle height bob, the thrust ramps, the both-thruster
// speed-up, a stalled frame, the ball speed limit and the one removal per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameplayFixture.h"
#include "engine/action/Action.h"

namespace {

using gameplay::GameplayFixture;

class GameplayCoreFrameStepTest : public GameplayFixture {
protected:
    HelloWorld* quietGame() {
        HelloWorld* g = startGame();
        if (!g) return nullptr;
        clearCourse(g);
        parkBall(g);
        return g;
    }
};

TEST_F(GameplayCoreFrameStepTest, HoldsFreezeTheGameAndOnlySomeStopTheScroll) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    struct Case {
        const char* name;
        std::function<void(HelloWorld*, bool)> set;  // on / off
        bool moves;
        bool scrollStopped;
    };
    const Case cases[] = {
        {"none", [](HelloWorld*, bool) {}, true, true /* idle also stops the scroll */},
        {"gameStopped", [](HelloWorld* h, bool on) { h->gameStopped = on; }, false, true},
        {"playEnabled off", [](HelloWorld* h, bool on) { h->playEnabled = !on; }, false, true},
        {"inputLocked", [](HelloWorld* h, bool on) { h->inputLocked = on; }, false, false},
        {"Touch to Continue", [](HelloWorld* h, bool on) { h->messageLabel->setString(on ? "Touch to Continue" : ""); },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->ballBody->SetType(b2_dynamicBody);
        g->ballBody->SetTransform(b2Vec2(0.1f * kW / 32, 0.9f * kH / 32), 0);
        g->ballBody->SetLinearVelocity(b2Vec2(0, 0));
        g->ballBody->SetAwake(true);
        auto* marker = zen::DelayTime::create(100);
        marker->setTag(4242);
        g->scrollLayer->runAction(marker);
        const float ballY = g->ballBody->GetPosition().y;
        const float boardYBefore = boardY(g);
        c.set(g, true);
        step();
        EXPECT_EQ(g->ballBody->GetPosition().y < ballY, c.moves);
        EXPECT_EQ(boardY(g) != boardYBefore, c.moves);  // the idle bob
        EXPECT_EQ(g->scrollLayer->getActionByTag(4242) == nullptr, c.scrollStopped);
        c.set(g, false);
        g->scrollLayer->stopAllActions();
    }
}

TEST_F(GameplayCoreFrameStepTest, IdleBobKeepsDescendingTo038ThenRisesTo04ThenDescends) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    HelloWorld::moveBody(g->boardBody, g->boardBody->GetPosition().x, 0.39f * kH / 32);
    g->boardDescending = true;

    std::vector<float> ys;
    for (int i = 0; i < 200; ++i) {
        step();
        ys.push_back(boardY(g));
    }
    ASSERT_LT(ys[0], 0.39f * kH);  // a board below 0.4h that is descending goes on down
    size_t low = 0;
    while (low + 1 < ys.size() && ys[low + 1] < ys[low]) ++low;
    EXPECT_LE(ys[low], 0.38f * kH + 0.01f);
    EXPECT_GT(ys[low], 0.38f * kH * 0.999f);
    size_t high = low;
    while (high + 1 < ys.size() && ys[high + 1] > ys[high]) ++high;
    ASSERT_LT(high + 1, ys.size());
    EXPECT_GE(ys[high], 0.4f * kH - 0.01f);
    EXPECT_LT(ys[high], 0.4f * kH * 1.0015f);
    EXPECT_LT(ys[high + 1], ys[high]);  // and down again
    EXPECT_TRUE(g->boardDescending);
}

TEST_F(GameplayCoreFrameStepTest, OneThrusterRampsTheSpeedAndTiltsTheBoard) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->distanceIncreaseFactor, 0);
    ASSERT_GT(g->boardRotationFactor, 0);
    struct Case {
        bool left;
        float tiltSign;
    };
    for (const Case c : {Case{true, 1}, Case{false, -1}}) {
        SCOPED_TRACE(c.left ? "left" : "right");
        g->boardBody->SetTransform(b2Vec2(kW / 2 / 32, 0.4f * kH / 32), 0);
        c.left ? holdLeft() : holdRight();
        step();
        float& ramp = c.left ? g->leftThrustRamp : g->rightThrustRamp;
        EXPECT_NEAR(ramp, 2 * kFrame * g->distanceIncreaseFactor, 1e-5);
        EXPECT_NEAR(g->boardBody->GetAngle(), c.tiltSign * 2 * kFrame * g->boardRotationFactor, 1e-4);
        // Held long: the ramp stops at 1 and the tilt at 60 degrees (before the board reaches a wall).
        advanceSeconds(1);
        EXPECT_GE(ramp, 1.0f);
        EXPECT_LT(ramp, 1.0f + 2 * kFrame * g->distanceIncreaseFactor);
        const float degrees = c.tiltSign * g->boardBody->GetAngle() * 180 / 3.14159265f;
        EXPECT_NEAR(degrees, 60.0f, 0.01f);
        c.left ? releaseLeft() : releaseRight();
        step();
        EXPECT_EQ(g->leftThrustRamp, 0);
        EXPECT_EQ(g->rightThrustRamp, 0);
        advanceSeconds(2);  // idle levels the board out again
        EXPECT_NEAR(g->boardBody->GetAngle(), 0, 0.01);
    }
}

// Whatever turns the board while one side is held (a hurdle's push through the solver, the
// welded ball's weight, a stalled frame's long step), it stops at 60 degrees.
TEST_F(GameplayCoreFrameStepTest, OneSideHeldNeverTiltsTheBoardPast60Degrees) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    struct Case {
        const char* name;
        bool left;
        float dt;
        float spin;  // angular velocity forced on each frame, rad/s (a contact's push)
    };
    for (const Case c : {Case{"held", false, kFrame, 0}, Case{"pushed", false, kFrame, -6},
                         Case{"pushed left", true, kFrame, 6}, Case{"stalls", true, 0.5f, 0}}) {
        SCOPED_TRACE(c.name);
        g->boardBody->SetTransform(b2Vec2(kW / 2 / 32, 0.4f * kH / 32), 0);
        g->boardBody->SetAngularVelocity(0);
        c.left ? holdLeft() : holdRight();
        float most = 0;
        for (float t = 0; t < 3; t += c.dt) {
            if (c.spin != 0) g->boardBody->SetAngularVelocity(c.spin);
            step(c.dt);
            most = std::max(most, std::abs(g->boardBody->GetAngle()) * 180 / 3.14159265f);
            EXPECT_LE(std::abs(g->boardSprite->getRotation()), 60.01f);
        }
        EXPECT_LE(most, 60.01f);
        EXPECT_GE(most, 59.9f);
        c.left ? releaseLeft() : releaseRight();
        advanceSeconds(2);
    }
}

TEST_F(GameplayCoreFrameStepTest, BothThrustersRaiseTheSpeedLevelEveryRunAfterTwoSecondsOfStepTime) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    holdBoth();
    advanceSeconds(58 * kFrame);  // 1.93 s of step time
    EXPECT_EQ(g->scrollSpeedLevel, 1);
    const size_t actionsBefore = g->scrollLayer->getNumberOfRunningActions();
    advanceSeconds(5 * kFrame);  // past 2.0 s
    const int level = g->scrollSpeedLevel;
    EXPECT_GT(level, 1);
    const size_t actions = g->scrollLayer->getNumberOfRunningActions();
    EXPECT_EQ(actions - actionsBefore, static_cast<size_t>(level - 1));  // one untagged move per raise
    step();
    EXPECT_EQ(g->scrollSpeedLevel, level + 2);  // both runs of the frame
    EXPECT_EQ(g->scrollLayer->getNumberOfRunningActions(), actions + 2);

    // Letting go of one side ends the climb: the level goes back to 1 at once.
    releaseRight();
    step();
    EXPECT_EQ(g->scrollSpeedLevel, 1);
    EXPECT_EQ(g->bothHoldTime, 0);
}

TEST_F(GameplayCoreFrameStepTest, AHalfSecondStallRunsTwoWholeSteps) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // A free ball high on the left. Box2D moves a body at most 2 m per step, so two unsplit steps
    // of 0.5 s drop it by exactly 4 m at 4 m/s; one step of 1 s would give 2 m, fine steps 9.8 m.
    g->ballBody->SetType(b2_dynamicBody);
    g->ballBody->SetTransform(b2Vec2(0.1f * kW / 32, 0.9f * kH / 32), 0);
    g->ballBody->SetLinearVelocity(b2Vec2(0, 0));
    g->ballBody->SetAwake(true);
    const float y0 = g->ballBody->GetPosition().y;
    holdBoth();
    step(0.5f);
    EXPECT_NEAR(y0 - g->ballBody->GetPosition().y, 2 * b2_maxTranslation, 1e-3);
    EXPECT_NEAR(g->ballBody->GetLinearVelocity().y, -2 * b2_maxTranslation, 1e-3);
    EXPECT_FLOAT_EQ(g->bothHoldTime, 1.0f);
}

TEST_F(GameplayCoreFrameStepTest, BallSpeedIsLimitedBeforeTheCornerPush) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->ballBody->SetType(b2_dynamicBody);
    g->ballBody->GetFixtureList()->SetSensor(true);  // no contact response: only the step's own rules
    const float dt = kFrame;

    // Far from the board: both axes are clamped to 21 m/s before the world step.
    g->ballBody->SetTransform(b2Vec2(0.1f * kW / 32, 0.9f * kH / 32), 0);
    g->ballBody->SetLinearVelocity(b2Vec2(30, -30));
    g->update(dt);
    EXPECT_FLOAT_EQ(g->ballBody->GetLinearVelocity().x, 21.0f);
    EXPECT_NEAR(g->ballBody->GetLinearVelocity().y, -21.0f - 19.6f * dt, 1e-4);
    g->ballBody->SetLinearVelocity(b2Vec2(-30, 30));
    g->update(dt);
    EXPECT_FLOAT_EQ(g->ballBody->GetLinearVelocity().x, -21.0f);

    // Beside the board's top corner: the corner push comes after the clamp, so it keeps 48 m/s.
    g->boardBody->SetTransform(b2Vec2(kW / 2 / 32, 0.4f * kH / 32), 0);
    const b2Vec2 corner = g->boardBody->GetWorldPoint(b2Vec2(1, 1));
    g->ballBody->SetTransform(b2Vec2(corner.x, g->boardBody->GetPosition().y), 0);
    g->ballSprite->setPosition(corner.x * 32, g->boardBody->GetPosition().y * 32);
    g->ballBody->SetLinearVelocity(b2Vec2(30, 0));
    g->update(dt);
    EXPECT_FLOAT_EQ(g->ballBody->GetLinearVelocity().x, 48.0f);
}

TEST_F(GameplayCoreFrameStepTest, OnlyOneQueuedBodyIsRemovedPerRun) {
    HelloWorld* g = quietGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    auto makeItem = [g](const char* name, float x) {
        zen::Sprite* s = MenuHelpers::frameSprite("GameBall.PNG");
        s->setName(name);
        s->setPosition(x, 0.2f * kH);
        g->addChild(s, 3);
        g->addBox2dRectangleBody(s, s->getPosition(), true);
        return static_cast<b2Body*>(s->getUserData());
    };
    b2Body* older = makeItem("itemA", 300);
    b2Body* newer = makeItem("itemB", 600);  // Box2D puts the newest body first in its list
    ASSERT_EQ(g->world->GetBodyList(), newer);
    g->bodiesToRemove = {older, newer};
    g->update(kFrame);
    EXPECT_TRUE(g->bodiesToRemove.empty());
    EXPECT_EQ(g->getChildByName("itemB"), nullptr);
    ASSERT_NE(g->getChildByName("itemA"), nullptr);
    EXPECT_EQ(g->getChildByName("itemA")->getUserData(), older);
    bool olderAlive = false;
    for (b2Body* b = g->world->GetBodyList(); b; b = b->GetNext()) olderAlive |= b == older;
    EXPECT_TRUE(olderAlive);
}

}  // namespace
