// Contact rules on real contacts in the scene's world: the bounce off the board and its threshold,
// the weld request of a running magnet, pickups (whichever fixture the item is), bushes, rings,
// deadly fixtures and hurdles.
#include <gtest/gtest.h>

#include <cmath>

#include "ContactRulesSupport.h"
#include "GameplayFixture.h"

namespace {

using gameplay::GameplayFixture;
using namespace rewards_test;

// The tests share one path. start() gives an empty course with the ball out of the way, a test
// places items or a board pad, and ballTo, ballOnPad or updateContacts brings the contact about
// without running a frame. What the contact rules did is then read from the scene's fields and
// from the driver's record of played sounds. Anything the rules merely request or queue stays
// pending until step() runs a frame, so checks before step() see the request and checks after it
// see the result.
class ContactRulesTest : public GameplayFixture {
protected:
    // Returns null when the game did not start, so each test asks booted() first to skip without a
    // GL context and then asserts the pointer. The records are cleared last, so that sounds played
    // while starting and clearing do not count.
    HelloWorld* start() {
        HelloWorld* g = startGame();
        if (!g) return nullptr;
        clearCourse(g);
        ballAway(g);
        driver().clearRecords();
        return g;
    }

    /// A pad on the board body, beside its own fixtures, whose top face lies `height` metres above
    /// the board's origin in the board's frame; it counts as a board fixture like the others.
    b2Vec2 addBoardPad(HelloWorld* g, float height) {
        // Refreshes the board's rectangle, since the pad's place is worked out from its right
        // edge.
        g->computeBoardBodyRect();
        // The pad is 0.5 m wide to either side of localX, so its left edge lies ballRadius + 0.5 m
        // beyond the rectangle. A ball centred on the pad still keeps 1 m clear of it and touches
        // the pad alone.
        const float localX = g->boardBodyRect.getMaxX() / kPtm + ballRadius(g) + 1.0f;
        b2PolygonShape pad;
        // SetAsBox takes half sizes, and the centre sits 0.25 m below the wanted top. For height
        // 1.6 the centre is at 1.35 and the pad spans 1.1 to 1.6.
        pad.SetAsBox(0.5f, 0.25f, b2Vec2(localX, height - 0.25f), 0);
        b2Fixture* f = g->boardBody->CreateFixture(&pad, 1.0f);
        // The list now holds a pointer to this fixture, so whoever destroys the pad must also take
        // it out of boardFixtures.
        g->boardFixtures.push_back(f);
        return b2Vec2(localX, height);
    }
    /// Drops the ball onto the pad's top face (slightly pressed in) and starts that contact.
    void ballOnPad(HelloWorld* g, b2Vec2 padTop) {
        // The offset is added in the board's frame and GetWorldPoint then applies position and
        // angle, so on a tilted board the ball rests along the tilted normal. The 0.02 m overlap
        // makes the shapes really touch.
        const b2Vec2 centre = g->boardBody->GetWorldPoint(padTop + b2Vec2(0, ballRadius(g) - 0.02f));
        // Box2D does not update contacts between bodies that are both asleep or static, so a
        // sleeping ball could miss the touch.
        g->ballBody->SetAwake(true);
        // SetTransform leaves the velocity alone, so the speed a test sets beforehand is the one
        // the rules find when the contact begins.
        g->ballBody->SetTransform(centre, 0);
        updateContacts(g);
    }
};

// One row of the bounce table. When launched is false, the ball's velocity and spin must come out
// exactly as they went in.
struct BounceCase {
    const char* what;
    float angle;   // board angle, radians
    float height;  // pad top in the board's frame, metres
    int ball;
    bool launched;
};

TEST_F(ContactRulesTest, BallOnBoardBouncesOnlyFromTheTopAndAwayFromTheRaisedEdge) {
    // On a level board the rows at 1.33 and 1.27 bracket the height threshold closely. The tilted
    // rows cover both directions, and the last two pick the balls that must stay without spin.
    const BounceCase cases[] = {
        {"level board, well above the threshold", 0.0f, 1.6f, 3, true},
        {"level board, just above", 0.0f, 1.33f, 3, true},
        {"level board, just below", 0.0f, 1.27f, 3, false},
        {"low edge", 0.0f, 0.4f, 3, false},
        {"nearly level (sin < 0.03) keeps vx", 0.025f, 1.6f, 4, true},
        {"tilted right side down", -0.3f, 1.6f, 3, true},
        {"tilted left side down", 0.5f, 1.6f, 9, true},
        {"tilted, below the threshold", 0.4f, 1.1f, 3, false},
        {"ball 1 gets no spin", 0.0f, 1.6f, 1, true},
        {"ball 2 gets no spin", 0.0f, 1.6f, 2, true},
    };
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->ballBoardJoint, nullptr);
    // With the magnet running the same touch would ask for a weld and not bounce, as the next test
    // shows.
    g->magnetActive = false;
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ballAway(g);
        g->boardBody->SetTransform(b2Vec2(g->screenSize.width / 2 / kPtm, 0.4f * g->screenSize.height / kPtm), c.angle);
        const b2Vec2 top = addBoardPad(g, c.height);
        g->selectedBall = c.ball;
        g->ballBody->SetAngularVelocity(0);
        // A known falling velocity for every row. It has to be set before ballOnPad, because the
        // contact begins in there, and any change to (3, -5) afterwards comes from the rules.
        g->ballBody->SetLinearVelocity(b2Vec2(3, -5));
        driver().clearRecords();
        ballOnPad(g, top);

        // Without this check the rows that expect no launch would also pass if the ball had missed
        // the pad.
        ASSERT_EQ(effectsPlayed("ball silver and coffee.mp3").size(), 1u) << "the contact must have begun";
        const b2Vec2 v = g->ballBody->GetLinearVelocity();
        if (c.launched) {
            const float s = std::sin(c.angle);
            EXPECT_FLOAT_EQ(v.y, 21.0f);
            // The sideways speed is -21 times the sine of the angle, so the ball flies towards the
            // lower side. At -0.3 rad the sine is about -0.296 and vx about 6.2; at 0.5 rad it is
            // about -10.1. At 0.025 rad the sine stays under 0.03 and the incoming 3 is kept.
            EXPECT_NEAR(v.x, std::fabs(s) < 0.03f ? 3.0f : -21.0f * s, 1e-4f);
            EXPECT_FLOAT_EQ(g->ballBody->GetAngularVelocity(), c.ball <= 2 ? 0.0f : 2.0f);
        } else {
            EXPECT_FLOAT_EQ(v.x, 3.0f);
            EXPECT_FLOAT_EQ(v.y, -5.0f);
            EXPECT_FLOAT_EQ(g->ballBody->GetAngularVelocity(), 0.0f);
        }
        EXPECT_FALSE(g->requestCreateJoint);
        // The ball leaves first, so the contact ends while the pad still exists and not as a side
        // effect of destroying the fixture.
        ballAway(g);
        g->boardBody->DestroyFixture(g->boardFixtures.back());
        // Drops the pointer to the fixture just destroyed; the next row adds its own pad at the
        // end of the list.
        g->boardFixtures.pop_back();
    }
}

// Both passes use a pad at 1.6, a height that launches the ball when the magnet is off, so the
// unchanged velocity shows that the magnet suppresses the bounce. The sprite's name tells the two
// boards apart: "powerup" is the name it carries once a boost has begun.
TEST_F(ContactRulesTest, RunningMagnetWithoutAWeldOnlyAsksForOneAndNeverOnTheBoostBoard) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->boardBody->SetTransform(b2Vec2(g->screenSize.width / 2 / kPtm, 0.4f * g->screenSize.height / kPtm), 0);
    const b2Vec2 top = addBoardPad(g, 1.6f);
    for (const char* boardName : {"board", "powerup"}) {
        SCOPED_TRACE(boardName);
        ballAway(g);
        g->boardSprite->setName(boardName);
        g->magnetActive = true;
        // The first pass leaves the request set, which would make the second one fail.
        g->requestCreateJoint = false;
        g->ballBody->SetLinearVelocity(b2Vec2(3, -5));
        driver().clearRecords();
        ballOnPad(g, top);
        EXPECT_EQ(g->requestCreateJoint, std::string(boardName) == "board");
        // No bounce either way, but the touch is heard.
        EXPECT_FLOAT_EQ(g->ballBody->GetLinearVelocity().x, 3.0f);
        EXPECT_FLOAT_EQ(g->ballBody->GetLinearVelocity().y, -5.0f);
        EXPECT_EQ(effectsPlayed("ball silver and coffee.mp3").size(), 1u);
    }
    g->boardSprite->setName("board");
}

// Follows the request through to the joint. Box2D's world is locked during contact callbacks and
// must not be given new joints there, so the rule sets a flag and the frame step creates the weld
// and clears the flag.
TEST_F(ContactRulesTest, WeldRequestIsCarriedOutByTheNextFrameStep) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->boardBody->SetTransform(b2Vec2(g->screenSize.width / 2 / kPtm, 0.4f * g->screenSize.height / kPtm), 0);
    const b2Vec2 top = addBoardPad(g, 1.6f);
    g->magnetActive = true;
    ballOnPad(g, top);
    ASSERT_TRUE(g->requestCreateJoint);
    EXPECT_EQ(g->ballBoardJoint, nullptr) << "the rules never create a joint inside the step";
    step();
    EXPECT_FALSE(g->requestCreateJoint);
    EXPECT_NE(g->ballBoardJoint, nullptr);
    EXPECT_TRUE(g->magnetActive);
}

// Touches a deadly hurdle and a plain item in each pass, which covers both ball sounds. Either
// switch being off must silence both of them.
TEST_F(ContactRulesTest, BallSoundsFollowBothSwitches) {
    struct Case {
        const char* music;
        const char* ballSound;
        bool heard;
    } cases[] = {{"Music_On", "Ball_Sound_On", true},
                 {"Music_On", "Ball_Sound_Off", false},
                 {"Music_Off", "Ball_Sound_On", false}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const zen::Vec2 at(0.3f * kW, 0.8f * kH);
    zen::Sprite* hurdle = addItem(g, "bag.png", "hurdle", at, Shape::Box, false);
    b2Filter deadly;
    // Category 3 is what makes this hurdle deadly. The other filter values stay at Box2D's
    // defaults, so the fixture still collides.
    deadly.categoryBits = 3;
    bodyOf(hurdle)->GetFixtureList()->SetFilterData(deadly);
    zen::Sprite* wall = addItem(g, "bag.png", "plain", zen::Vec2(0.7f * kW, 0.8f * kH), Shape::Box, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.music) + " " + c.ballSound);
        store().setStringForKey("Music", c.music);
        store().setStringForKey("Ball_Sound", c.ballSound);
        driver().clearRecords();
        ballTo(g, at);
        // Ends the contact, so that the next visit to the hurdle begins a new one. No frame step
        // runs in this test, so the requested life loss is never carried out between passes.
        ballAway(g);
        ballTo(g, zen::Vec2(0.7f * kW, 0.8f * kH));
        ballAway(g);
        EXPECT_EQ(effectsPlayed("ball broken.mp3").size(), c.heard ? 1u : 0u);
        EXPECT_EQ(effectsPlayed("ball silver and coffee.mp3").size(), c.heard ? 1u : 0u);
    }
    (void)wall;
}

// Splits the loss in two: the contact shows one explosion and sets the flag, and the next frame
// step takes the life, 3 to 2, and clears the flag. Comparing the total effect count as well rules
// out a second effect of another kind.
TEST_F(ContactRulesTest, DeadlyFixtureOnlyRequestsTheLifeLoss) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const zen::Vec2 at(0.3f * kW, 0.8f * kH);
    zen::Sprite* hurdle = addItem(g, "bag.png", "hurdle", at, Shape::Box, false);
    b2Filter deadly;
    deadly.categoryBits = 3;
    bodyOf(hurdle)->GetFixtureList()->SetFilterData(deadly);
    const int before = effectCount(g);
    ballTo(g, at);
    EXPECT_TRUE(g->lifeLossRequested);
    EXPECT_EQ(g->lives, 3) << "the life is counted by the frame step";
    EXPECT_EQ(effectsFrom(g, "ball broken.plist").size(), 1u);
    EXPECT_EQ(effectCount(g), before + 1);
    step();
    EXPECT_FALSE(g->lifeLossRequested);
    EXPECT_EQ(g->lives, 2);
}

// Box2D puts the polygon first in a contact between a polygon and a circle, so a box item is
// fixture A against the round ball. Circle items are there to reach the opposite order, and the
// two flags prove at the end that both orders occurred.
TEST_F(ContactRulesTest, CollectionEffectsShowAtTheItemWhicheverFixtureItIs) {
    struct Case {
        const char* frame;
        const char* name;
        Shape shape;
        const char* effect;
    } cases[] = {
        {"bag.png", "bag", Shape::Box, "coin bag suitcase collection.plist"},
        {"bag.png", "bag", Shape::Circle, "coin bag suitcase collection.plist"},
        {"suitcase.png", "suitcase", Shape::Box, "coin bag suitcase collection.plist"},
        {"suitcase.png", "suitcase", Shape::Circle, "coin bag suitcase collection.plist"},
        {"magnet.png", "magnet", Shape::Box, "particle magnet explosion.plist"},
        {"magnet.png", "magnet", Shape::Circle, "particle magnet explosion.plist"},
    };
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // The scroll layer has moved, so layer and screen positions differ.
    g->scrollLayer->setPosition(g->scrollLayer->getPosition() + zen::Vec2(0, -700));
    bool sawItemAsA = false, sawItemAsB = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.shape == Shape::Box ? " box" : " circle"));
        const zen::Vec2 at(0.35f * kW, 0.8f * kH);
        // A circle item is the contact's second fixture when its broad-phase proxy sorts after the
        // ball's; a few fresh items find one that does.
        for (int attempt = 0; attempt < 12; ++attempt) {
            zen::Sprite* item = addItem(g, c.frame, c.name, at, c.shape);
            // Guards the test itself: if layer and screen positions were equal, an effect placed
            // with the wrong one of them would go unnoticed.
            ASSERT_NE(item->getPosition(), at);
            g->magnetActive = false;
            // Removes effects left by earlier pickups, so that the count below belongs to this
            // one. The loop walks a copy of the child list, since removing a child changes the
            // original, and the copy's references keep the nodes alive meanwhile.
            for (zen::Node* child : std::vector<zen::RefPtr<zen::Node>>(g->getChildren()))
                if (dynamic_cast<zen::ParticleSystem*>(child)) child->removeFromParent(true);
            g->hideEarnedCoin();
            g->coinsPrefixSprite->stopAllActions();
            driver().clearRecords();
            ballTo(g, at);

            bool itemIsB = false;
            // Looks the order up in the world's own contact list, because it cannot be told from
            // the shapes when both are circles.
            for (b2Contact* k = g->world->GetContactList(); k; k = k->GetNext())
                if (k->IsTouching() && k->GetFixtureB()->GetBody() == bodyOf(item)) itemIsB = true;
            // Only a circle item that came first is tried again. The twelfth attempt (index 11) is
            // checked in whichever order it has, so the loop ends and the flag check after it
            // reports an order that never came up.
            const bool retry = c.shape == Shape::Circle && !itemIsB && attempt < 11;
            if (!retry) {
                (itemIsB ? sawItemAsB : sawItemAsA) = true;
                // Exactly one entry also shows that the previous item had left the queue, which is
                // why each attempt ends with a step().
                ASSERT_EQ(g->bodiesToRemove.size(), 1u);
                EXPECT_EQ(g->bodiesToRemove[0], bodyOf(item));
                const auto effects = effectsFrom(g, c.effect);
                ASSERT_EQ(effects.size(), 1u);
                EXPECT_NEAR(effects[0]->getPositionX(), at.x, 0.01f);
                EXPECT_NEAR(effects[0]->getPositionY(), at.y, 0.01f);
                if (std::string(c.name) != "magnet") {
                    EXPECT_NEAR(g->coinsPrefixSprite->getPositionX(), at.x, 0.01f);
                    EXPECT_NEAR(g->coinsPrefixSprite->getPositionY(), at.y, 0.01f);
                }
                EXPECT_EQ(effectsPlayed("IconSpawn.mp3").size(), 1u);
            }
            ballAway(g);
            step();  // the frame step removes the item
            EXPECT_FALSE(onScrollLayer(g, item));
            if (!retry) break;
        }
    }
    EXPECT_TRUE(sawItemAsA);
    EXPECT_TRUE(sawItemAsB) << "the circle items were meant to be the contact's second fixture";
}

// A bush must neither be collected nor react, whether the ball or a bag touches it: nothing is
// queued, heard, shown or added to the coins.
TEST_F(ContactRulesTest, BushSensorsDoNothingEvenWithAPickup) {
    struct Case {
        const char* bush;
        bool ballOnIt;  // else a (moving) bag lies on the bush
    } cases[] = {{"bushLeft", true}, {"bushRight", true}, {"bushLeft", false}, {"bushRight", false}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const int coins = g->coinTotal, earned = g->earnedCoins;
    const zen::Vec2 at(0.4f * kW, 0.8f * kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bush) + (c.ballOnIt ? " with the ball" : " with a bag"));
        zen::Sprite* bush = addItem(g, "bag.png", c.bush, at);
        const int effects = effectCount(g);
        driver().clearRecords();
        zen::Sprite* bag = nullptr;
        if (c.ballOnIt) {
            ballTo(g, at);
        } else {
            bag = addItem(g, "bag.png", "bag", at);
            // Box2D makes contacts only where at least one body is dynamic, so the bag is made
            // dynamic to meet the bush. Without gravity it stays where it was put.
            bodyOf(bag)->SetType(b2_dynamicBody);
            bodyOf(bag)->SetGravityScale(0);
            updateContacts(g);
            bool touching = false;
            for (b2Contact* k = g->world->GetContactList(); k; k = k->GetNext())
                touching |= k->IsTouching() && (k->GetFixtureA()->GetBody() == bodyOf(bush) ||
                                                k->GetFixtureB()->GetBody() == bodyOf(bush));
            // Proves that the bush has a real contact; otherwise the checks for "nothing happened"
            // would pass for want of a touch.
            ASSERT_TRUE(touching);
        }
        EXPECT_TRUE(g->bodiesToRemove.empty());
        EXPECT_TRUE(driver().audioCalls("playEffect").empty());
        EXPECT_EQ(effectCount(g), effects);
        EXPECT_EQ(g->coinTotal, coins);
        EXPECT_EQ(g->earnedCoins, earned);
        ballAway(g);
        // Nothing was queued, so no frame step would take these items away and they would disturb
        // the next pass. The bag is null in the passes with the ball. The body goes first, while
        // the sprite that leads to it is still there.
        for (zen::Sprite* s : {bag, bush}) {
            if (!s) continue;
            g->destroyBody(bodyOf(s));
            s->removeFromParent(true);
        }
    }
}

// The timer starts at 4.5 so that a restart to 0 can be seen. A rule that toggled the magnet would
// pass with it off and fail in the pass where it is already running.
TEST_F(ContactRulesTest, MagnetPickupRestartsTheMagnetInsteadOfSwitchingItOff) {
    struct Case {
        bool runningBefore;
    } cases[] = {{false}, {true}};
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runningBefore ? "magnet running" : "magnet off");
        g->magnetActive = c.runningBefore;
        g->magnetTimer = 4.5f;
        const zen::Vec2 at(0.35f * kW, 0.8f * kH);
        addItem(g, "magnet.png", "magnet", at);
        ballTo(g, at);
        EXPECT_TRUE(g->magnetActive);
        EXPECT_FLOAT_EQ(g->magnetTimer, 0.0f);
        ballAway(g);
        // Lets the frame step take the collected magnet away before the next pass puts another in
        // the same place.
        step();
    }
}

// The contact sets the request, queues the item and plays the sound, but shows no particle effect.
// The board keeps its name until the frame step starts the boost.
TEST_F(ContactRulesTest, PowerUpPickupOnlyRequestsTheBoost) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const zen::Vec2 at(0.35f * kW, 0.8f * kH);
    zen::Sprite* item = addItem(g, "powericon.png", "powerUp", at);
    const int effects = effectCount(g);
    ballTo(g, at);
    EXPECT_TRUE(g->powerUpRequested);
    EXPECT_EQ(g->boardSprite->getName(), "board");
    EXPECT_EQ(g->bodiesToRemove, std::vector<b2Body*>{bodyOf(item)});
    EXPECT_EQ(effectCount(g), effects);
    EXPECT_EQ(effectsPlayed("IconSpawn.mp3").size(), 1u);
    step();
    EXPECT_EQ(g->boardSprite->getName(), "powerup");
}

// Entering the ring only queues its body; the sound and the hiding of ringForwardSprite come when
// the contact ends. That happens when the ball leaves, or when the frame step destroys the body,
// since Box2D reports the end of a touching contact then too. Either way there must be one
// completion.
TEST_F(ContactRulesTest, RingCompletesOnceWhetherItIsDestroyedUnderTheBallOrLeftFirst) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // The scene may have no such sprite at this point, and the visibility checks need one.
    if (!g->ringForwardSprite) {
        g->ringForwardSprite = MenuHelpers::frameSprite("bag.png");
        g->addChild(g->ringForwardSprite, 4);
    }
    for (bool leaveFirst : {false, true}) {
        SCOPED_TRACE(leaveFirst ? "ball leaves before the ring goes" : "ring destroyed under the ball");
        const zen::Vec2 at(0.5f * kW, 0.8f * kH);
        zen::Sprite* ring = addItem(g, "bag.png", "ring", at, Shape::File, true, "Ring.plist", "Ring");
        b2Body* body = bodyOf(ring);
        g->ringForwardSprite->setVisible(true);
        driver().clearRecords();
        ballTo(g, at);
        // The body is in the queue once, and nothing has been completed yet while the ball is
        // inside.
        ASSERT_EQ(g->bodiesToRemove, std::vector<b2Body*>{body}) << "queued when the ball enters";
        EXPECT_TRUE(effectsPlayed("RingCompletion.mp3").empty());
        EXPECT_TRUE(g->ringForwardSprite->isVisible());
        if (leaveFirst) {
            ballAway(g);
            EXPECT_EQ(effectsPlayed("RingCompletion.mp3").size(), 1u);
            EXPECT_FALSE(g->ringForwardSprite->isVisible());
        } else {
            g->ballBody->SetGravityScale(0);  // stays inside while the frame step runs
            g->ballBody->SetLinearVelocity(b2Vec2(0, 0));
        }
        step();
        EXPECT_FALSE(inWorld(g, body));
        EXPECT_FALSE(onScrollLayer(g, ring));
        EXPECT_FALSE(g->ringForwardSprite->isVisible());
        EXPECT_TRUE(g->bodiesToRemove.empty());
        step();
        // Counted after a second frame, so a completion repeated late would show up as well.
        EXPECT_EQ(effectsPlayed("RingCompletion.mp3").size(), 1u);
        // The first pass switched the ball's gravity off; the second needs it to fall again.
        g->ballBody->SetGravityScale(2.0f);
        ballAway(g);
    }
}

// Turning the sound off must not stop the ring from being completed and removed. The switch is
// changed after the game has started, so it has to be read when the sound is due.
TEST_F(ContactRulesTest, RingCompletionIsSilentWithSoundOff) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    store().setStringForKey("Music", "Music_Off");
    const zen::Vec2 at(0.5f * kW, 0.8f * kH);
    zen::Sprite* ring = addItem(g, "bag.png", "ring", at, Shape::File, true, "Ring.plist", "Ring");
    ballTo(g, at);
    ballAway(g);
    step();
    EXPECT_FALSE(onScrollLayer(g, ring));
    EXPECT_TRUE(driver().audioCalls("playEffect").empty());
}

TEST_F(ContactRulesTest, HurdleOnTheBoardMakesItSink) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->boardSinking);
    // Body positions are in metres, and multiplying by kPtm gives the points that addItem expects.
    const b2Vec2 board = g->boardBody->GetPosition();
    // Not a hurdle: nothing.
    addItem(g, "bag.png", "plain", zen::Vec2(board.x * kPtm, board.y * kPtm), Shape::Box, false);
    updateContacts(g);
    EXPECT_FALSE(g->boardSinking);
    // Same picture, place and shape as the plain item before it, so the name alone makes the board
    // sink.
    addItem(g, "bag.png", "hurdle", zen::Vec2(board.x * kPtm, board.y * kPtm), Shape::Box, false);
    updateContacts(g);
    EXPECT_TRUE(g->boardSinking);
    EXPECT_FALSE(g->lifeLossRequested);
}

}  // namespace

// Drives contactSoundClock by hand, so the time between touches is exact and no physics moves the
// ball. The sound count runs on through the whole test, from 1 to 4.
TEST_F(ContactRulesTest, ABallRestingOnSomethingIsHeardOnceAndOnlyRealHitsRestartItsSoundSoon) {
    HelloWorld* g = start();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    const zen::Vec2 wallAt(0.3f * kW, 0.8f * kH), otherAt(0.7f * kW, 0.8f * kH);
    addItem(g, "bag.png", "plain", wallAt, Shape::Box, false);
    zen::Sprite* other = addItem(g, "bag.png", "plain", otherAt, Shape::Box, false);
    const float stepTime = 1.0f / 120;  // two frame steps in a 1/60 s frame
    auto heard = [&] { return effectsPlayed("ball silver and coffee.mp3").size(); };
    auto leave = [&] {
        g->ballBody->SetTransform(b2Vec2(4, 1400 / kPtm), 0);
        updateContacts(g);
    };
    // Drops the ball onto the other item's top face at `speed` m/s.
    auto dropOnOther = [&](float speed) {
        // Takes the top face from the fixture's bounds and overlaps it by 0.02 m, as ballOnPad
        // does. The speed is set before the contact begins, because the rule judges the hit by it.
        const b2AABB box = bodyOf(other)->GetFixtureList()->GetAABB(0);
        const float x = (box.lowerBound.x + box.upperBound.x) / 2;
        g->ballBody->SetLinearVelocity(b2Vec2(0, -speed));
        g->ballBody->SetTransform(b2Vec2(x, box.upperBound.y + ballRadius(g) - 0.02f), 0);
        updateContacts(g);
    };

    // Three seconds of a touch that ends and begins again on every step: one sound.
    for (int i = 0; i < 720; ++i) {
        // Each absence lasts one step, 1/120 s, which is too short to count as leaving, so every
        // return belongs to the first touch.
        ballTo(g, wallAt);
        g->contactSoundClock += stepTime;
        leave();
        g->contactSoundClock += stepTime;
    }
    EXPECT_EQ(heard(), 1u);

    // Back after a real absence: a new touch, heard.
    g->contactSoundClock += 0.5f;
    ballTo(g, wallAt);
    EXPECT_EQ(heard(), 2u);
    leave();

    // Soon after that sound, a soft touch elsewhere is not heard, a real hit is.
    g->contactSoundClock += 2 * stepTime;
    // This drop and the later one at 6 m/s both follow a wall sound by two steps, about 0.017 s.
    // The speed is the one difference, so it must decide which of them is heard.
    dropOnOther(0.2f);
    EXPECT_EQ(heard(), 2u);
    leave();
    // The pause also makes the second drop a new touch on the other item; without it that drop
    // could pass for the soft one going on.
    g->contactSoundClock += 0.25f;  // away from the other item for longer than the gap
    ballTo(g, wallAt);
    EXPECT_EQ(heard(), 3u);
    leave();
    g->contactSoundClock += 2 * stepTime;
    dropOnOther(6.0f);
    EXPECT_EQ(heard(), 4u);
}
