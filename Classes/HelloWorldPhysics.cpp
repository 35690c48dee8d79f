// HelloWorld: the physics bodies of the ball, the board and its booster, the weld that holds the
// ball, pickup boxes, and the bounding-box and overlap queries. 32 points per metre throughout.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ChildIteration.h"
#include "GB2ShapeCache-x.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"

using namespace zen;
using Game::kPtm;

// Creates and destroys the Box2D bodies behind the sprites and manages the weld that holds the
// ball on the board. Sprite and body point at each other through their user data, and destroyBody
// and removeNodeWithBody depend on that link in both directions. The bodies of ball and board must
// exist before createJoint, which places them, looks for a free spot with IsOverlap and welds
// them; magnet later breaks the weld and throws the ball. Positions are in metres for Box2D and in
// points for sprites, with kPtm between them. destroyBody also clears the scene's pointers to
// joints and queued bodies, so bodies should go through it.
void HelloWorld::linkSpriteAndBody(Sprite* sprite, b2Body* body) {
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(sprite);
    sprite->setUserData(body);
}

b2Joint* HelloWorld::weldBallToBoard(b2Vec2 boardAnchor) {
    b2WeldJointDef jd;
    jd.bodyA = boardBody;
    jd.bodyB = ballBody;
    jd.localAnchorA = boardAnchor;
    // The ball is held by a point 2 metres below its centre. With a board anchor of (0, 1) its
    // centre therefore rests 1 + 2 = 3 metres, or 96 points, above the board's.
    jd.localAnchorB.Set(0, -2.0f);
    // Takes the angle the two bodies have now, so the weld keeps it instead of twisting them into
    // line.
    jd.referenceAngle = ballBody->GetAngle() - boardBody->GetAngle();
    // Zero stiffness makes a rigid weld in Box2D; a positive value would turn it into a spring.
    jd.stiffness = 0;
    jd.damping = 0;
    jd.collideConnected = true;
    return world->CreateJoint(&jd);
}

void HelloWorld::addBallBody(Sprite* sprite) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(sprite->getPositionX() / kPtm, sprite->getPositionY() / kPtm);
    def.linearDamping = 0;
    def.gravityScale = 2.0f;
    ballBody = world->CreateBody(&def);
    linkSpriteAndBody(sprite, ballBody);

    b2CircleShape circle;
    // Half the height in metres: height / 2 / 32. A ball 64 points high gets a radius of 1 metre.
    circle.m_radius = sprite->getBoundingBox().size.height / 64.0f;
    if (circle.m_radius <= 0) circle.m_radius = 0.5f;  // a missing picture still gets a ball
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 0.1f;
    fd.friction = 0;
    // Box2D takes the larger restitution of two touching fixtures, so the ball's 1.0 wins over the
    // plain box's 0.2 and a bounce keeps its speed.
    fd.restitution = 1.0f;
    ballBody->CreateFixture(&fd);
    if (Game::ballStyle(selectedBall).spins) {
        ballBody->SetAwake(true);
        ballBody->SetAngularVelocity(2.0f);
    }
}

void HelloWorld::addBoardBody(Sprite* sprite) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(sprite->getPositionX() / kPtm, sprite->getPositionY() / kPtm);
    // Box2D divides velocity by about 1 + step * damping. At a step of 1/60 s that is 334, so
    // gravity and hits barely move the board although it is dynamic; its position is set directly
    // through transforms.
    def.linearDamping = 20000;
    def.angularDamping = 50;
    boardBody = world->CreateBody(&def);
    linkSpriteAndBody(sprite, boardBody);

    auto* shapes = GB2ShapeCache::sharedGB2ShapeCache();
    // The sprite's name selects the shape: powerUp renames it to "powerup" before calling here and
    // so gets the plain box below.
    if (sprite->getName() == "board") {
        if (boardStyle().booster) {
            shapes->addShapesWithFile("Board_Base.plist");
            shapes->addShapesWithFile("Booster_Physics.plist");
            // The base shape is the same for every booster board, whatever selectedBoard is.
            shapes->addFixturesToBody(boardBody, "Board_10_Base");
        } else {
            shapes->addShapesWithFile(formatString("Board_%d.plist", selectedBoard));
            shapes->addFixturesToBody(boardBody, formatString("Board_%d_High", selectedBoard));
        }
    }
    if (sprite->getName() != "board" || !boardBody->GetFixtureList()) {
        // The boost board is a plain box; so is a board whose shape file is missing.
        const Size box = sprite->getBoundingBox().size;
        b2PolygonShape shape;
        // SetAsBox wants half sizes: a picture 320 points wide gives 320 / 2 / 32 = 5 metres. The
        // minimum of 32 points keeps the polygon valid when the picture has no size.
        shape.SetAsBox(std::max(box.width, 32.0f) / 2 / kPtm, std::max(box.height, 32.0f) / 2 / kPtm);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 0.6f;
        fd.friction = 0;
        fd.restitution = 0.2f;
        boardBody->CreateFixture(&fd);
    }
    // Rebuilt for each new body, because fixtures remembered from an earlier board were destroyed
    // along with it.
    boardFixtures.clear();
    for (b2Fixture* f = boardBody->GetFixtureList(); f; f = f->GetNext()) boardFixtures.push_back(f);
    // Box2D lists fixtures newest first; keep the body's own list order.

    // The booster belongs to the normal board only: the boost board removes the one it had, and a
    // second booster made here would be left swinging with no joint.
    if (!boardStyle().booster || sprite->getName() != "board") return;

    // The swinging booster under boards 10 and 11.
    gearSprite =
        MenuHelpers::imageSprite(formatString("Gear_Booster_%d_%s.PNG", selectedBoard, resolutionBucket.c_str()));
    const Rect boardBox = sprite->getBoundingBox();
    const Rect gearBox = gearSprite->getBoundingBox();
    gearSprite->setPosition(sprite->getPositionX(),
                            sprite->getPositionY() - boardBox.size.height / 2 - gearBox.size.height / 2);
    b2BodyDef gearDef;
    gearDef.type = b2_dynamicBody;
    gearDef.fixedRotation = true;
    gearDef.position.Set(gearSprite->getPositionX() / kPtm, gearSprite->getPositionY() / kPtm);
    gearBody = world->CreateBody(&gearDef);
    shapes->addShapesWithFile("Booster_Physics.plist");
    shapes->addFixturesToBody(gearBody, "Gear_Booster");
    if (!gearBody->GetFixtureList()) {
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        gearBody->CreateFixture(&circle, 1.0f);
    }
    linkSpriteAndBody(gearSprite, gearBody);

    b2RevoluteJointDef jd;
    jd.bodyA = boardBody;
    jd.bodyB = gearBody;
    // These anchors put the booster's centre 1 + 0.75 = 1.75 metres, or 56 points, below the
    // board's while both are upright.
    jd.localAnchorA.Set(0, -1.0f);
    jd.localAnchorB.Set(0, 0.75f);
    jd.referenceAngle = gearBody->GetAngle() - boardBody->GetAngle();
    jd.lowerAngle = degreesToRadians(-40);
    jd.upperAngle = degreesToRadians(40);
    jd.enableLimit = false;
    jd.enableMotor = false;
    // The booster and the board may overlap at the joint without pushing each other apart.
    jd.collideConnected = false;
    gearJoint = world->CreateJoint(&jd);
    addChild(gearSprite, Game::Z::Bodies);
}

void HelloWorld::addBox2dRectangleBody(Sprite* sprite, Vec2 point, bool isSensor) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(point.x / kPtm, point.y / kPtm);
    b2Body* body = world->CreateBody(&def);
    linkSpriteAndBody(sprite, body);
    const Size box = sprite->getBoundingBox().size;
    b2PolygonShape shape;
    // Sizes below 2 points are raised, so even an empty picture gets a valid box.
    shape.SetAsBox(std::max(box.width, 2.0f) / 2 / kPtm, std::max(box.height, 2.0f) / 2 / kPtm);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1.0f;
    // A sensor reports contacts but pushes nothing, so the ball flies through it.
    fd.isSensor = isSensor;
    body->CreateFixture(&fd);
}

void HelloWorld::createJoint(bool reposition) {
    const float w = screenSize.width, h = screenSize.height;
    // An earlier weld must go first: it would pull against the transforms set below, and its
    // pointer would be lost when the new one is stored.
    if (ballBoardJoint) {
        world->DestroyJoint(ballBoardJoint);
        ballBoardJoint = nullptr;
        magnetActive = false;
    }
    ballBody->SetLinearVelocity(b2Vec2(0, 0));

    // Keep the board inside the screen, 200 points at a time.
    for (int guard = 0; guard < 64 && boardBody->GetWorldPoint(b2Vec2(-1, 1)).x * kPtm < 5; ++guard)
        moveBody(boardBody, boardBody->GetPosition().x + 6.25f, boardBody->GetPosition().y);
    // 6.25 metres are 200 points. On a screen 2048 wide the limit is 1938, so a point at 2000
    // takes one move, to 1800. The guard ends the loop after 64 moves if the board cannot be
    // brought inside.
    for (int guard = 0; guard < 64 && boardBody->GetWorldPoint(b2Vec2(1, 1)).x * kPtm > w - 110; ++guard)
        moveBody(boardBody, boardBody->GetPosition().x - 6.25f, boardBody->GetPosition().y);

    const float boardH = boardSprite->getBoundingBox().size.height;
    const float ballH = ballSprite->getBoundingBox().size.height;
    const float restY = 0.4f * h;
    // Puts the ball's lower edge on the board's upper edge: with h 1500, a board 100 high and a
    // ball 80 high, 600 + 50 + 40 = 690.
    const float ballY = restY + boardH / 2 + ballH / 2;
    const b2Vec2 boardWas = boardBody->GetPosition();
    // Moves ball, board and booster together and upright, so the overlap test that follows sees
    // the arrangement that would be played.
    auto placeAt = [&](float boardX) {
        boardBody->SetTransform(b2Vec2(boardX, restY / kPtm), 0);
        ballBody->SetTransform(b2Vec2(boardX, ballY / kPtm), 0);
        if (gearBody) gearBody->SetTransform(b2Vec2(boardX, restY / kPtm - 2.0f), 0);  // the booster comes along
    };
    placeAt(boardBody->GetPosition().x);
    boardSprite->setPosition(boardSprite->getPositionX(), restY);
    ballSprite->setPosition(boardSprite->getPositionX(), ballY);

    if (reposition) {
        const float boardW = boardSprite->getBoundingBox().size.width;
        // The first check tests the current place and each later one a random place. After ten
        // random tries the last is kept even if it overlaps, so the loop always ends.
        for (int check = 1; check <= 11; ++check) {
            if (!IsOverlap(world.get(), boardBody) && !IsOverlap(world.get(), ballBody)) break;
            if (check == 11 || Game::themeStyle(theme).boardStaysPut) break;
            // At least 1, since a board as wide as the screen would make the remainder divide by
            // zero. With w 2048 and a board of 300, x runs from 150 to 1897, which keeps the whole
            // board on screen.
            const long span = std::max(1L, static_cast<long>(w - boardW));
            const float x = static_cast<float>(lrand48() % span) + boardW / 2;
            boardSprite->setPosition(x, restY);
            placeAt(x / kPtm);
            ballSprite->setPosition(x, ballY);
        }
    }

    // The picture follows at once: play may wait for a touch before the next frame step syncs it.
    boardSprite->setRotation(0);
    if (gearBody && gearSprite)
        gearSprite->setPosition(gearBody->GetPosition().x * kPtm, gearBody->GetPosition().y * kPtm);
    // Exhaust already in the air stays where it was drawn; after a jump it would hang there.
    if ((boardBody->GetPosition() - boardWas).Length() * kPtm > 4.0f) resetBoardEffects();

    // Settle the ball on the board's surface.
    const b2Vec2 p = ballBody->GetWorldPoint(b2Vec2(0, -2));
    const b2Vec2 q = boardBody->GetWorldPoint(b2Vec2(0, 1));
    const float r = ballSprite->getBoundingBox().size.width / 64.0f;
    const float y = (q.y < p.y) ? q.y + 0.5f + r : q.y + 0.5f - boardSprite->getBoundingBox().size.width / kPtm + r;
    ballBody->SetTransform(b2Vec2(ballBody->GetPosition().x, y), ballBody->GetAngle());

    // Winged boards hold the ball half a metre higher: its centre sits 3.5 metres above the
    // board's instead of 3.
    ballBoardJoint = weldBallToBoard(b2Vec2(0, boardStyle().wings ? 1.5f : 1.0f));
    magnetActive = true;
    magnetTimer = 0;
}

void HelloWorld::resetBoardEffects() {
    std::vector<Node*> pending;
    for (Node* part : {static_cast<Node*>(boardSprite), static_cast<Node*>(gearSprite)})
        if (part) pending.push_back(part);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (auto* effect = dynamic_cast<ParticleSystem*>(node)) {
            // resetSystem also starts emission again, so an effect that had been stopped is
            // remembered and stopped once more.
            const bool active = effect->isActive();
            effect->resetSystem();  // drops the particles already emitted
            if (!active) effect->stopSystem();
        }
        for (Node* child : node->getChildren()) pending.push_back(child);
    }
}

void HelloWorld::magnet() {
    const bool wasActive = magnetActive;
    magnetActive = !magnetActive;
    // Switching on merely raises the flag here; the weld is made in createJoint. The rest of the
    // method is the release.
    if (!wasActive) return;
    if (ballBoardJoint) {
        world->DestroyJoint(ballBoardJoint);
        ballBoardJoint = nullptr;
    }
    if (b2Fixture* ball = ballBody->GetFixtureList()) ball->SetRestitution(1.0f);
    // Straight up at 12 metres, or 384 points, per second; any sideways speed is dropped.
    ballBody->SetLinearVelocity(b2Vec2(0, 12));
}

void HelloWorld::computeBoardBodyRect() {
    b2Vec2 lower(0, 0), upper(0, 0);
    // An identity transform gives the box in the board's own space, so the result does not depend
    // on where the board is. Both corners start at the origin, which the rectangle therefore
    // always contains. Shapes from (-3, -0.5) to (3, 0.5) give Rect(-96, -16, 192, 32).
    b2Transform identity;
    identity.SetIdentity();
    for (b2Fixture* f = boardBody->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, identity, child);
            lower = b2Min(lower, box.lowerBound);
            upper = b2Max(upper, box.upperBound);
        }
    }
    boardBodyRect = Rect(lower.x * kPtm, lower.y * kPtm, (upper.x - lower.x) * kPtm, (upper.y - lower.y) * kPtm);
}

void HelloWorld::adjustBoardToHeight() {
    const float h = screenSize.height;
    float y = boardBody->GetPosition().y;
    // Nothing happens between 38% and 42% of the height; outside that band each call moves the
    // board 0.6% of its height towards it. At h 1000 a board at 500 points drops to 497.
    if (y * kPtm > 0.42f * h) y -= 0.006f * y;
    if (0.38f * h > y * kPtm) y += 0.006f * y;
    moveBody(boardBody, boardBody->GetPosition().x, y);
}

b2AABB HelloWorld::GetBodyAABB(b2Body* body) {
    b2AABB result;
    // A body without fixtures yields a box of no size at its position.
    result.lowerBound = result.upperBound = body->GetPosition();
    bool first = true;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        if (first) {
            // The first box replaces that starting point instead of joining it; otherwise the
            // body's origin would stretch the result whenever its shapes lie to one side.
            result = box;
            first = false;
        } else {
            result.Combine(box);
        }
    }
    return result;
}

// Box2D's area query offers candidates by bounding box alone. This callback makes the exact shape
// test for each and leaves the answer in result, so one object serves one query.
class HelloWorld::CheckOverlapCallback : public b2QueryCallback {
public:
    explicit CheckOverlapCallback(b2Body* body);
    bool ReportFixture(b2Fixture* fixture) override;
    bool result = false;

private:
    b2Body* body_;
    std::vector<const b2Body*> ownParts_;  ///< body_ and every body joined to it, at any depth
};

HelloWorld::CheckOverlapCallback::CheckOverlapCallback(b2Body* body) : body_(body) {
    ownParts_.push_back(body);
    // The list grows while it is walked, hence an index: push_back may move the storage and would
    // break an iterator. Starting from a welded ball it finds the board, and through the board the
    // booster.
    for (size_t i = 0; i < ownParts_.size(); ++i)
        for (const b2JointEdge* edge = ownParts_[i]->GetJointList(); edge; edge = edge->next)
            if (std::find(ownParts_.begin(), ownParts_.end(), edge->other) == ownParts_.end())
                ownParts_.push_back(edge->other);
}

bool HelloWorld::CheckOverlapCallback::ReportFixture(b2Fixture* fixture) {
    // Returning true asks Box2D for the next candidate, false ends the query. The body's own parts
    // are skipped because they touch it by design.
    if (std::find(ownParts_.begin(), ownParts_.end(), fixture->GetBody()) != ownParts_.end()) return true;
    for (b2Fixture* own = body_->GetFixtureList(); own; own = own->GetNext()) {
        if (b2TestOverlap(fixture->GetShape(), 0, own->GetShape(), 0, fixture->GetBody()->GetTransform(),
                          body_->GetTransform())) {
            result = true;
            return false;
        }
    }
    return true;
}

bool HelloWorld::IsOverlap(b2World* world, b2Body* body) {
    if (!world || !body || !body->GetFixtureList()) return false;
    CheckOverlapCallback callback(body);
    // Sensors are reported too, so a pickup in the way counts as an overlap just as a wall does.
    world->QueryAABB(&callback, GetBodyAABB(body));
    return callback.result;
}

void HelloWorld::moveBody(b2Body* body, float x, float y) {
    // Jumps to x and y, in metres, without sweeping the path between, and keeps the angle.
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
}

void HelloWorld::destroyBody(b2Body* body) {
    if (!body || !world) return;
    if (body == lastMagicWall) lastMagicWall = nullptr;
    if (body == newestRing) newestRing = nullptr;
    auto forget = [this, body] {
        bodiesToRemove.erase(std::remove(bodiesToRemove.begin(), bodiesToRemove.end(), body), bodiesToRemove.end());
    };
    forget();
    // Box2D destroys the body's joints with it; forget them so nothing uses them afterwards.
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
        // Must happen before DestroyBody, after which the edges being walked are gone.
        if (edge->joint == ballBoardJoint) ballBoardJoint = nullptr;
        if (edge->joint == gearJoint) gearJoint = nullptr;
    }
    // ballBody and boardBody are not cleared here; a caller that destroys one resets its own
    // pointer, as powerUp does.
    if (body == gearBody) gearBody = nullptr;
    // The sprite must still be alive here: ending contacts during the destruction read it.
    auto* sprite = reinterpret_cast<Sprite*>(body->GetUserData().pointer);
    // Box2D does not allow this during a step, so contact code has to queue the body in
    // bodiesToRemove instead.
    world->DestroyBody(body);
    // Breaks the link back, so a later removeNodeWithBody on this sprite finds null and destroys
    // nothing twice.
    if (sprite) sprite->setUserData(nullptr);
    forget();  // an ending contact may have queued it again
}

void HelloWorld::clearCourseItems() {
    if (!scrollLayer) return;
    Game::forEachChildHeld(scrollLayer, [this](Node* child) {
        const std::string& name = child->getName();
        // The background and bushes stay because they are scenery; whatever else hangs on the
        // layer goes together with its body.
        if (name != "background" && name != "bushLeft" && name != "bushRight") removeNodeWithBody(child);
        return Game::Walk::Continue;
    });
}

void HelloWorld::removeNodeWithBody(Node* node) {
    // Keeps the node alive to the end of the method, since leaving its parent may drop the last
    // other reference.
    const RefPtr<Node> hold(node);
    node->unscheduleUpdate();
    // The body goes while the node still exists, as destroyBody writes to it. A node passed here
    // must have a b2Body or null as its user data.
    destroyBody(static_cast<b2Body*>(node->getUserData()));
    node->removeFromParent(true);
}
