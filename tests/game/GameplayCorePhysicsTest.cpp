// The gameplay scene's physics: the weld that puts the ball on the board, the magnet toggle, the
// spin of the balls, overlap queries and the booster of boards 10 and 11.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameplayFixture.h"
#include "engine/particle/ParticleSystem.h"

namespace {

using gameplay::GameplayFixture;

// Starts real games through the fixture and reads back the Box2D bodies, joints and sprites that
// the scene's methods leave behind. The tests mostly place bodies by hand, call a scene method
// such as createJoint or magnet directly, and check the result, often without stepping a frame in
// between. Bodies work in metres and sprites in points, at 32 points to the metre, so sizes are
// converted in the checks. A particular board, ball or stock has to be written to the settings
// store in beforeLaunch, ahead of the scene's build. Tests that loop over boards or balls call
// TearDown themselves to end one game before starting the next.
class GameplayCorePhysicsTest : public GameplayFixture {};

TEST_F(GameplayCorePhysicsTest, WeldLevelsTheBoardAtRestHeightAndHoldsTheBall) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    // The board starts too low (0.3 of the height), tilted by 0.7 rad and with a used timer, so
    // the checks below pass only if createJoint itself corrects all three.
    g->boardBody->SetTransform(b2Vec2(kW / 2 / 32, 0.3f * kH / 32), 0.7f);
    g->magnetTimer = 3;
    g->createJoint(false);
    EXPECT_EQ(g->boardBody->GetAngle(), 0);
    EXPECT_NEAR(g->boardBody->GetPosition().y * 32, 0.4f * kH, 1e-3);
    EXPECT_NEAR(g->boardSprite->getPositionY(), 0.4f * kH, 1e-3);
    ASSERT_NE(g->ballBoardJoint, nullptr);
    EXPECT_EQ(g->ballBoardJoint->GetType(), e_weldJoint);
    EXPECT_EQ(g->ballBoardJoint->GetBodyA(), g->boardBody);
    EXPECT_EQ(g->ballBoardJoint->GetBodyB(), g->ballBody);
    EXPECT_TRUE(g->ballBoardJoint->GetCollideConnected());
    EXPECT_TRUE(g->magnetActive);
    EXPECT_EQ(g->magnetTimer, 0);
    EXPECT_GT(g->ballBody->GetPosition().y, g->boardBody->GetPosition().y);
    EXPECT_EQ(g->ballBody->GetLinearVelocity(), b2Vec2(0, 0));

    // A second weld replaces the first: one joint, still welded.
    b2Joint* first = g->ballBoardJoint;
    g->createJoint(false);
    // The joints are counted rather than compared by address, because Box2D's allocator may give a
    // new joint the memory of the one just destroyed.
    int joints = 0;
    for (b2Joint* j = g->world->GetJointList(); j; j = j->GetNext()) joints += j->GetType() == e_weldJoint;
    EXPECT_EQ(joints, 1);
    (void)first;
    EXPECT_TRUE(g->magnetActive);
}

TEST_F(GameplayCorePhysicsTest, WeldPullsABoardAtAnEdgeBackOnScreen200PointsAtATime) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    struct Case {
        const char* name;
        float edgeX;  // where the board's local point (-1, 1) (or (1, 1)) starts, in points
        bool leftEdge;
        int moves;  // 200-point moves expected
    };
    // Traced: -250 goes to -50, still off screen, then to 150, so two moves. On the right, w + 300
    // goes to w + 100, then w - 100, which is still past the w - 110 limit, then w - 300, so
    // three.
    const Case cases[] = {
        {"left edge at x = 2", 2, true, 1},
        {"left edge at x = -250", -250, true, 2},
        {"right edge past w - 110", kW - 100, false, 1},
        {"right edge far past w", kW + 300, false, 3},
        {"inside", kW / 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Local (+-1, 1) sits 1 m left or right of the centre when the board is level.
        const float centreX = (c.edgeX / 32) + (c.leftEdge ? 1.0f : -1.0f);
        // The board starts level and at rest height, so the weld's own levelling and lifting
        // change nothing and any shift in x comes from the edge moves. An edge at 2 points puts
        // the centre at 0.0625 + 1 = 1.0625 m.
        g->boardBody->SetTransform(b2Vec2(centreX, 0.4f * kH / 32), 0);
        g->createJoint(false);
        const float moved = (g->boardBody->GetPosition().x - centreX) * 32;
        EXPECT_NEAR(moved, (c.leftEdge ? 200.0f : -200.0f) * c.moves, 1e-2);
    }
}

TEST_F(GameplayCorePhysicsTest, BoardSevenWeldsTheBallHalfAMetreHigher) {
    for (const int board : {1, 7}) {
        SCOPED_TRACE(board);
        gameplay::GameOptions o;
        o.beforeLaunch = [board] {
            zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", board);
            zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(board), 1);
        };
        HelloWorld* g = startGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        g->createJoint(false);
        auto* weld = static_cast<b2WeldJoint*>(g->ballBoardJoint);
        ASSERT_NE(weld, nullptr);
        // The weld makes the two anchors meet. With the board level and the ball at angle 0, the
        // ball's centre sits 1 + 2 = 3 m above the board's centre, or 1.5 + 2 = 3.5 m on board 7.
        EXPECT_EQ(weld->GetLocalAnchorA(), b2Vec2(0, board == 7 ? 1.5f : 1.0f));
        EXPECT_EQ(weld->GetLocalAnchorB(), b2Vec2(0, -2.0f));
        // The ball keeps the angle to the board that it had when welded, instead of being turned
        // to a fixed one.
        EXPECT_FLOAT_EQ(weld->GetReferenceAngle(), g->ballBody->GetAngle() - g->boardBody->GetAngle());
        // In Box2D a stiffness of 0 makes the weld rigid in rotation; a positive value would turn
        // it into an angular spring.
        EXPECT_EQ(weld->GetStiffness(), 0);
        // Ends this game so the next pass starts a new one with its own board. GoogleTest runs
        // TearDown again after the test body, so it has to tolerate a second call with no SetUp in
        // between.
        TearDown();
    }
}

TEST_F(GameplayCorePhysicsTest, MagnetTogglesAndReleasingItThrowsTheBallUp) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // Off -> on -> off.
    ASSERT_FALSE(g->magnetActive);
    // No weld exists yet, so these two calls exercise just the flag.
    g->magnet();
    EXPECT_TRUE(g->magnetActive);
    g->magnet();
    EXPECT_FALSE(g->magnetActive);

    // Welded: switching off drops the weld, restores the bounce and throws the ball at (0, 12).
    g->createJoint(false);
    ASSERT_TRUE(g->magnetActive);
    // Lowered by hand so that the 1.0 read at the end proves that magnet() writes the bounce back.
    g->ballBody->GetFixtureList()->SetRestitution(0.1f);
    g->magnet();
    EXPECT_FALSE(g->magnetActive);
    EXPECT_EQ(g->ballBoardJoint, nullptr);
    // The world's own count shows that the joint was destroyed and not merely forgotten by the
    // scene. It can be 0 only on a board without a booster, whose hinge is a joint too.
    EXPECT_EQ(g->world->GetJointCount(), 0);
    EXPECT_EQ(g->ballBody->GetLinearVelocity(), b2Vec2(0, 12));
    EXPECT_FLOAT_EQ(g->ballBody->GetFixtureList()->GetRestitution(), 1.0f);
}

TEST_F(GameplayCorePhysicsTest, MagnetHoldEndsAfterSixSecondsOfStepTime) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    g->createJoint(false);
    advanceSeconds(2.9f);  // 5.8 s of step time
    EXPECT_NE(g->ballBoardJoint, nullptr);
    // This brings the total to 3.1 s of play, or 6.2 s of step time. The hold therefore ends
    // between 5.8 and 6.2 s, with a 0.2 s margin on both sides of the limit.
    advanceSeconds(0.2f);
    EXPECT_EQ(g->ballBoardJoint, nullptr);
    EXPECT_FALSE(g->magnetActive);
    EXPECT_EQ(g->magnetButton->getScale(), 1.0f);
}

TEST_F(GameplayCorePhysicsTest, OnlyBallsOneAndTwoStartWithoutSpin) {
    for (const int ball : {1, 2, 3}) {
        SCOPED_TRACE(ball);
        gameplay::GameOptions o;
        o.beforeLaunch = [ball] {
            zen::SettingsStore::instance().setIntegerForKey("SelectedBall", ball);
            zen::SettingsStore::instance().setIntegerForKey("Ball_" + std::to_string(ball), 1);
        };
        HelloWorld* g = startGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        // Makes sure the stored choice was accepted; otherwise the spin check could pass or fail
        // for some other ball.
        ASSERT_EQ(g->selectedBall, ball);
        EXPECT_FLOAT_EQ(g->ballBody->GetAngularVelocity(), ball == 3 ? 2.0f : 0.0f);
        TearDown();
    }
}

TEST_F(GameplayCorePhysicsTest, BallAndBoardBodiesAsBuilt) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->world->GetGravity(), b2Vec2(0, -9.8f));
    EXPECT_TRUE(g->world->GetContinuousPhysics());
    EXPECT_FLOAT_EQ(g->ballBody->GetGravityScale(), 2.0f);
    const b2Fixture* ball = g->ballBody->GetFixtureList();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetType(), b2Shape::e_circle);
    // The height in points is halved for the radius and divided by 32 for metres, hence 64: a
    // sprite 64 points tall gets a radius of 1 m.
    EXPECT_NEAR(ball->GetShape()->m_radius, g->ballSprite->getBoundingBox().size.height / 64, 1e-4);
    EXPECT_FLOAT_EQ(ball->GetRestitution(), 1.0f);
    // Box2D scales the velocity by 1 / (1 + step * damping). With a step of 1/60 s, 20000 leaves
    // about 0.3 % of it, so the board hardly drifts after a push, while an angular damping of 50
    // still leaves about 55 % of the spin.
    EXPECT_FLOAT_EQ(g->boardBody->GetLinearDamping(), 20000);
    EXPECT_FLOAT_EQ(g->boardBody->GetAngularDamping(), 50);
    // The board fixtures list follows the body's own list.
    size_t i = 0;
    // Box2D puts each new fixture at the head of the body's list, so this order is the reverse of
    // creation, and boardFixtures has to match it index by index.
    for (b2Fixture* f = g->boardBody->GetFixtureList(); f; f = f->GetNext(), ++i) {
        ASSERT_LT(i, g->boardFixtures.size());
        EXPECT_EQ(g->boardFixtures[i], f);
    }
    // Catches surplus entries in boardFixtures, which the loop alone would not notice.
    EXPECT_EQ(i, g->boardFixtures.size());
    // The body rectangle holds the body's origin.
    EXPECT_TRUE(g->boardBodyRect.containsPoint(zen::Vec2(0, 0)));
}

TEST_F(GameplayCorePhysicsTest, OverlapSeesOtherBodiesOnlyAndAdjustsTheHeight) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    parkBall(g);
    // With the course cleared and the ball parked, only the board's own fixtures are left at its
    // place, and they must not count.
    EXPECT_FALSE(HelloWorld::IsOverlap(g->world.get(), g->boardBody));
    zen::Sprite* item = MenuHelpers::frameSprite("GameBall.PNG");
    g->addChild(item);
    // No frame is stepped after the item is added, so the query has to see the new body at once.
    g->addBox2dRectangleBody(item, g->boardSprite->getPosition(), true);
    EXPECT_TRUE(HelloWorld::IsOverlap(g->world.get(), g->boardBody));  // sensors count

    // adjustBoardToHeight nudges by 0.6 % towards the band 0.38h..0.42h.
    struct Case {
        float from, to;
    };
    // One call makes one nudge and does not jump to the band: 0.5h becomes 0.497h, 0.3h becomes
    // 0.3018h, and 0.4h lies inside the band and stays.
    for (const Case c : {Case{0.5f, 0.5f * 0.994f}, Case{0.3f, 0.3f * 1.006f}, Case{0.4f, 0.4f}}) {
        HelloWorld::moveBody(g->boardBody, g->boardBody->GetPosition().x, c.from * kH / 32);
        g->adjustBoardToHeight();
        EXPECT_NEAR(boardY(g), c.to * kH, 1e-2) << c.from;
    }
}

TEST_F(GameplayCorePhysicsTest, BoosterHangsUnderBoardsTenAndElevenOnAHinge) {
    gameplay::GameOptions o;
    o.beforeLaunch = [] {
        zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", 10);
        zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(10), 1);
    };
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->gearBody, nullptr);
    ASSERT_NE(g->gearJoint, nullptr);
    EXPECT_EQ(g->gearJoint->GetType(), e_revoluteJoint);
    auto* hinge = static_cast<b2RevoluteJoint*>(g->gearJoint);
    // With the board level and the booster upright, the booster's centre hangs 1 + 0.75 = 1.75 m
    // below the board's centre.
    EXPECT_EQ(hinge->GetLocalAnchorA(), b2Vec2(0, -1.0f));
    EXPECT_EQ(hinge->GetLocalAnchorB(), b2Vec2(0, 0.75f));
    EXPECT_FALSE(hinge->IsLimitEnabled());
    EXPECT_FALSE(hinge->GetCollideConnected());
    // Fixed rotation keeps the booster upright while the hinge lets the board tilt above it.
    EXPECT_TRUE(g->gearBody->IsFixedRotation());
    EXPECT_LT(g->gearBody->GetPosition().y, g->boardBody->GetPosition().y);
    EXPECT_EQ(reinterpret_cast<zen::Sprite*>(g->gearBody->GetUserData().pointer), g->gearSprite);
}

TEST_F(GameplayCorePhysicsTest, DestroyingTheBoardBodyForgetsItsJoints) {
    gameplay::GameOptions o;
    o.beforeLaunch = [] {
        zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", 11);
        zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(11), 1);
    };
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->createJoint(false);
    ASSERT_NE(g->ballBoardJoint, nullptr);
    ASSERT_NE(g->gearJoint, nullptr);
    // Kept in a local so that the last check proves destroyBody recognises the booster by its
    // address and clears the scene's gearBody field.
    b2Body* gear = g->gearBody;
    // Box2D destroys the joints attached to a body along with it, so the scene has to drop its
    // joint pointers here or they would dangle.
    g->destroyBody(g->boardBody);
    g->boardBody = nullptr;
    EXPECT_EQ(g->ballBoardJoint, nullptr);
    EXPECT_EQ(g->gearJoint, nullptr);
    EXPECT_EQ(g->world->GetJointCount(), 0);
    g->destroyBody(gear);
    EXPECT_EQ(g->gearBody, nullptr);
}

TEST_F(GameplayCorePhysicsTest, LargeStockShowsTheCappedBadgeFromTheStart) {
    gameplay::GameOptions o;
    o.beforeLaunch = [] {
        zen::SettingsStore::instance().setIntegerForKey("FirstLaunch", 1);
        zen::SettingsStore::instance().setIntegerForKey("TotalEarnedMagnets", 1000);
        zen::SettingsStore::instance().setIntegerForKey("TotalEarnedTezz", 999);
    };
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // 1000 and 999 lie on either side of the cap: the first shows as "999+", the second still in
    // full.
    EXPECT_EQ(g->magnetCountLabel->getString(), "999+");
    EXPECT_EQ(g->tezzCountLabel->getString(), "999");
}

}  // namespace

// The board is put back at its own x when nothing is in the way there; its own booster, hinged below
// and touching it, is not in the way.
TEST_F(GameplayCorePhysicsTest, PutBackAfterALostBallTheBoardKeepsItsPlaceUnlessSomethingIsThere) {
    for (int board : {1, 10, 11}) {
        SCOPED_TRACE(testing::Message() << "board " << board);
        gameplay::GameOptions o;
        o.beforeLaunch = [board] {
            zen::SettingsStore::instance().setIntegerForKey("SelectedBoard", board);
            zen::SettingsStore::instance().setIntegerForKey("Board_" + std::to_string(board), 1);
        };
        HelloWorld* g = startGame(o);
        if (!booted()) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->gearBody != nullptr, board >= 10);
        clearCourse(g);
        const float x = 0.3f * kW / 32;
        // Away from the middle, too low and tilted, so a board that keeps this x has not simply
        // been centred.
        g->boardBody->SetTransform(b2Vec2(x, 0.2f * kH / 32), 0.4f);
        g->createJoint(true);
        EXPECT_NEAR(g->boardBody->GetPosition().x, x, 1e-4);
        if (g->gearBody) {
            // Setting the board's transform does not carry a jointed body along, so the booster
            // has to be moved too; the hinge would act only in a later step.
            EXPECT_NEAR(g->gearBody->GetPosition().x, x, 1e-4) << "the booster comes along";
            EXPECT_LT(g->gearBody->GetPosition().y, g->boardBody->GetPosition().y);
        }

        // A hurdle at that spot sends the board elsewhere.
        zen::Sprite* item = MenuHelpers::frameSprite("GameBall.PNG");
        g->addChild(item);
        // The hurdle stands at the rest height, 0.4h, where the board would be put back, not at
        // 0.2h where the board is now.
        g->addBox2dRectangleBody(item, zen::Vec2(x * 32, 0.4f * kH), false);
        g->boardBody->SetTransform(b2Vec2(x, 0.2f * kH / 32), 0);
        g->createJoint(true);
        EXPECT_GT(std::fabs(g->boardBody->GetPosition().x - x), 0.01f);
        // The new place must be free as well. On boards 10 and 11 the attached booster touches the
        // board, so this holds only if the query leaves it out.
        EXPECT_FALSE(HelloWorld::IsOverlap(g->world.get(), g->boardBody));
        TearDown();
    }
}

TEST_F(GameplayCorePhysicsTest, ExhaustInTheAirIsClearedWhenTheBoardIsPutBack) {
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    clearCourse(g);
    parkBall(g);
    holdLeft();
    advanceSeconds(0.5f);
    // Gathers the effects anew on each call, so any that createJoint adds or replaces are checked
    // too.
    auto effects = [g] {
        std::vector<zen::ParticleSystem*> out;
        for (zen::Node* child : g->boardSprite->getChildren())
            if (auto* p = dynamic_cast<zen::ParticleSystem*>(child)) out.push_back(p);
        return out;
    };
    size_t particles = 0;
    for (zen::ParticleSystem* p : effects()) particles += p->getParticleCount();
    // Without live particles here, the zero counts below would prove nothing.
    ASSERT_GT(particles, 0u) << "the held side fires its exhaust";

    g->boardBody->SetTransform(b2Vec2(0.8f * kW / 32, 0.1f * kH / 32), 0.3f);  // fell far from the rest spot
    g->ballBody->SetType(b2_dynamicBody);
    g->createJoint(true);
    for (zen::ParticleSystem* p : effects()) {
        // Old particles must go because the board has jumped away from where they were emitted,
        // yet the emitters stay active since the left side is still held.
        EXPECT_EQ(p->getParticleCount(), 0u) << p->getName();
        EXPECT_TRUE(p->isActive()) << p->getName() << " fires on";
    }
    EXPECT_FLOAT_EQ(g->boardSprite->getRotation(), 0);
    releaseLeft();
}
