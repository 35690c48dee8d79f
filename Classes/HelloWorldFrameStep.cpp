// HelloWorld: the frame step. It runs twice in every displayed frame (as the per-frame update and
// as an interval-0 timer) with the frame's dt, so step time runs at twice the wall clock.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "ChildIteration.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "engine/action/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"

using namespace zen;
using Game::kPtm;

namespace {
// Applies to each axis on its own in limitBallSpeed, so a diagonal flight can still reach about
// 29.7 (21 times the square root of 2).
constexpr float kBallSpeedLimit = 21.0f;
constexpr float kMaxBoardTilt = 60.0f;  // degrees, either way

float degrees(const b2Body* body) {
    return radiansToDegrees(body->GetAngle());
}

// SetTransform leaves the body's velocities alone, so a spinning body keeps turning from the new
// angle unless the caller clears its angular velocity, as limitBoardTilt does.
void setAngle(b2Body* body, float radians) {
    body->SetTransform(body->GetPosition(), radians);
}

// Items with these names ride on the scroll layer, and syncBodiesAndSprites moves their bodies
// after their sprites. For a sprite with another name the body leads, so a new kind of course item
// has to be listed here or it will not scroll with its background.
bool isCourseItem(const std::string& name) {
    return name == "hurdle" || name == "ring" || name == "bushLeft" || name == "bushRight" || name == "bag" ||
           name == "suitcase" || name == "magnet" || name == "powerUp" || name == "MagicWall";
}
}  // namespace

// Each helper that returns false, and thrustStep when it returns true, ends the pass before the
// world step. The order matters: requests and forced moves come first, then the physics, then the
// tilt limit and the copy to the sprites.
void HelloWorld::update(float dt) {
    if (!world || detachedWorld) return;
    contactSoundClock += dt;
    const bool boardNamedBoard = boardSprite->getName() == "board";
    if (!passHolds(dt, boardNamedBoard)) return;
    if (!handleLostBallAndRequests()) return;
    limitBallSpeed();
    runMagnet(dt, boardNamedBoard);
    pushBallOffBoardCorner();
    // Power-up request, then the sinking after a hurdle hit.
    if (powerUpRequested) powerUp();
    // A fixed 0.005 units per pass, not scaled by dt, so the sinking speed depends on how often
    // update runs.
    if (boardSinking) moveBody(boardBody, boardBody->GetPosition().x, boardBody->GetPosition().y - 0.005f);
    // False means endSpeedBoost has just replaced boardBody and restarted the course, so the rest
    // of this pass is skipped.
    if (!runSpeedBoostTimer(dt)) return;
    timeMagicWallChain(dt);
    keepBoardOnScreen();
    speedUpScrollWhileClimbing();
    // True comes from steerPastCourse when the scroll layer has no children; the pass then ends
    // without a physics step.
    if (thrustStep(dt)) return;
    // An upright ball does not turn while it flies free.
    if (Game::ballStyle(selectedBall).upright && !magnetActive && !ballBoardJoint) setAngle(ballBody, 0);
    world->Step(dt, 1, 1);
    // Contacts solved in the step can turn the board past its limit, so the limit is applied after
    // it and before the sprites copy the angle.
    limitBoardTilt();
    syncBodiesAndSprites();
}

// At 70 degrees side is 1 and the board is put back to 60. A spin of +0.5 is then cleared, while
// -0.5 is kept because it already leads back; on the negative side the signs mirror.
void HelloWorld::limitBoardTilt() {
    const float limit = degreesToRadians(kMaxBoardTilt);
    const float angle = boardBody->GetAngle();
    if (std::abs(angle) <= limit) return;
    const float side = angle > 0 ? 1.0f : -1.0f;
    setAngle(boardBody, side * limit);
    // Only a turn back towards level survives at the limit.
    if (boardBody->GetAngularVelocity() * side > 0) boardBody->SetAngularVelocity(0);
}

bool HelloWorld::passHolds(float dt, bool boardNamedBoard) {
    const bool hasBooster = boardStyle().booster && gearBody;
    if (gameStopped || !playEnabled) {
        // A step of zero length moves nothing, but Box2D still updates its contacts, so contact
        // callbacks can run while the game is held.
        world->Step(0, 0, 0);
        if (scrollLayer) scrollLayer->stopAllActions();
        return false;
    }
    if (hasBooster && boardNamedBoard) {
        // Turns a booster that has gone beyond a right angle back at 3.6 radians per second, about
        // 3.4 degrees for a dt of 1/60. singleThrustStep can overshoot 90 by one increment, and
        // this undoes it.
        const float angle = degrees(gearBody);
        if (angle < -90) setAngle(gearBody, gearBody->GetAngle() + 3.6f * dt);
        if (angle > 90) setAngle(gearBody, gearBody->GetAngle() - 3.6f * dt);
    }
    if (inputLocked) {
        world->Step(0, 0, 0);
        return false;
    }
    // Unlike the two holds above, this one does not step the world at all.
    if (messageLabel && messageLabel->getString() == "Touch to Continue") return false;
    return true;
}

// Returns false when a life was lost, which makes update give up the pass.
bool HelloWorld::handleLostBallAndRequests() {
    // The sprites still stand where the previous syncBodiesAndSprites put them, so a fall is
    // noticed one pass later. The margin is half the bounding box's width: a box 300 wide counts
    // as lost below y = -150.
    if (ballSprite->getPositionY() < -ballSprite->getBoundingBox().size.width / 2 ||
        boardSprite->getPositionY() < -boardSprite->getBoundingBox().size.width / 2) {
        markFallenBall();
        decreaseLife();
        return false;  // the game now waits for a touch (or is over): the rest of the run would clear that
    }

    // Requests left by the contact rules.
    if (lifeLossRequested) {
        // Cleared before the call so that one request costs one life.
        lifeLossRequested = false;
        decreaseLife();
        return false;
    }
    // Box2D locks the world during contact callbacks and a joint cannot be created there, so the
    // contact rules leave a flag and the joint is made here, between steps.
    if (requestCreateJoint) {
        requestCreateJoint = false;
        createJoint(false);
    }
    return true;
}

// Clamping the axes separately can bend the flight: (30, 10) becomes (21, 10). Speed gained later
// in the pass or in the step itself is cut on the next pass.
void HelloWorld::limitBallSpeed() {
    b2Vec2 v = ballBody->GetLinearVelocity();
    v.x = std::clamp(v.x, -kBallSpeedLimit, kBallSpeedLimit);
    v.y = std::clamp(v.y, -kBallSpeedLimit, kBallSpeedLimit);
    ballBody->SetLinearVelocity(v);
}

// Works in two stages: while magnetActive is set and no joint holds the ball, the ball is drawn to
// the board; once a joint exists on the normal board, magnetTimer counts its time. Six seconds of
// step time are about three on the clock, as update runs twice a frame.
void HelloWorld::runMagnet(float dt, bool boardNamedBoard) {
    if (ballBoardJoint && boardNamedBoard) {
        if (magnetTimer > 6.0f) {
            magnetButton->stopAllActions();
            magnetButton->setScale(1.0f);
            magnetTimer = 0;
            magnet();
            // Set after magnet() so that the pull stays off whatever that call leaves in the flag.
            magnetActive = false;
            if (tutorialActive && instructionStep == 4) {
                instructionStep = 5;
                // The node names are the thrust state that thrustStep reads. Resetting them means
                // no thruster is still firing when play resumes, and playEnabled holds the next
                // passes in passHolds.
                leftDeactiveNode->setName("leftDeactive");
                rightDeactiveNode->setName("rightDeactive");
                playEnabled = false;
                executeNextIntruction();
            }
        } else {
            magnetTimer += dt;
        }
    } else if (magnetActive) {
        const b2Vec2 d = boardBody->GetPosition() - ballBody->GetPosition();
        const float r = d.Length();
        // The test r > 0 guards the division by r below when ball and board share a position.
        if (r < magnetRadius && ballBody->GetType() == b2_dynamicBody && r > 0) {
            ballBody->SetAwake(true);
            // An impulse of size 10 towards the board on every pass, whatever the distance: d =
            // (3, 4) has r = 5 and gives (6, 8).
            ballBody->ApplyLinearImpulse(b2Vec2(10 * d.x / r, 10 * d.y / r), ballBody->GetPosition(), true);
        }
        // The catching distance grows with the board's picture: a box 224 wide catches the ball
        // within 5 units.
        if (r < boardSprite->getBoundingBox().size.width / 44.8f) createJoint(false);
    }
}

// Acts when the ball's box spans the x of the board's local point (1, 1), its lower edge is under
// the reference height and its top is still above the board's centre. The ball would otherwise
// rest against that corner, so it is thrown sideways.
void HelloWorld::pushBallOffBoardCorner() {
    const float ballBottom = ballBody->GetPosition().y * kPtm - ballSprite->getBoundingBox().size.height / 2;
    const float boardRef = boardBody->GetPosition().y * kPtm + boardBodyRect.size.height / 2 - 64;
    const b2Vec2 k = boardBody->GetWorldPoint(b2Vec2(1, 1));
    const Rect ballBox = ballSprite->getBoundingBox();
    const float ballTop = ballSprite->getPositionY() + ballBox.size.height / 2;
    if (ballBottom < boardRef && ballBox.getMaxX() >= k.x * kPtm && ballBox.getMinX() <= k.x * kPtm &&
        ballTop > boardBody->GetPosition().y * kPtm) {
        const float angle = degrees(boardBody);
        if (ballBoardJoint && angle >= -5 && angle <= 5 && boardSprite->getName() != "powerup") magnet();
        const b2Vec2 v = ballBody->GetLinearVelocity();
        // 48 is above kBallSpeedLimit, but limitBallSpeed has already run, so the coming step uses
        // the full push and the next pass cuts it to 21. A level or negative angle sends the ball
        // right, a positive one left.
        ballBody->SetLinearVelocity(b2Vec2(boardBody->GetAngle() <= 0 ? 48.0f : -48.0f, v.y));
    }
}

// The timer is tested before it is raised, so the boost ends on the first pass that finds it above
// 10 seconds of step time, roughly five on the clock.
bool HelloWorld::runSpeedBoostTimer(float dt) {
    if (boardSprite->getName() == "powerup") {
        if (tezzTimer <= 10.0f) {
            tezzTimer += dt;
        } else {
            endSpeedBoost();
            return false;
        }
    }
    return true;
}

void HelloWorld::timeMagicWallChain(float dt) {
    if (wallHitActive) {
        wallHitTimer += dt;
        // Either limit is enough: more than 2 seconds on the timer, or a hit count of 46.
        if (wallHitTimer > 2.0f || wallHitCount > 45) unhitWallCounter();
    }
}

// Tests the board's centre but restores its whole box: with a screen 1000 wide and a box 200 wide,
// a centre at 1001 jumps to 900. Until then up to half the board may hang over the edge.
void HelloWorld::keepBoardOnScreen() {
    const float w = screenSize.width;
    const float halfW = boardSprite->getBoundingBox().size.width / 2;
    if (boardBody->GetPosition().x * kPtm < 0) moveBody(boardBody, halfW / kPtm, boardBody->GetPosition().y);
    if (boardBody->GetPosition().x * kPtm > w) moveBody(boardBody, (w - halfW) / kPtm, boardBody->GetPosition().y);
}

// After two seconds of holding both sides, each pass raises the level and adds one more endless
// move to those already running. From level 1 the first moves the layer h/60 per 0.41 seconds on
// the normal board, the next h/90. Idle and one-sided steps put the level back to 1.
void HelloWorld::speedUpScrollWhileClimbing() {
    const float h = screenSize.height;
    if (bothHoldTime > 2.0f) {
        ++scrollSpeedLevel;
        const float seconds = boardSprite->getName() == "board" ? 0.41f : 0.21f;
        scrollLayer->runAction(RepeatForever::create(
            MoveBy::create(seconds, Vec2(0, -h / (30.0f * static_cast<float>(scrollSpeedLevel))))));
    }
}

bool HelloWorld::thrustStep(float dt) {
    // These refer to the live names, which a step below may change; that does not matter, as one
    // branch has been picked by then.
    const std::string& left = leftDeactiveNode->getName();
    const std::string& right = rightDeactiveNode->getName();
    bool endRun = false;
    if (left == "leftDeactive" && right == "rightDeactive") {
        idleStep(dt);
    } else if (left == "leftDeactive") {
        endRun = singleThrustStep(dt, false);
    } else if (left == "leftActive" && right == "rightActive") {
        bothThrustStep(dt);
    } else if (left == "leftActive") {
        endRun = singleThrustStep(dt, true);
    }
    return endRun;
}

// Works in both directions: a course item's body follows its sprite, while the ball, the board and
// other bodies move their sprites. Bodies without a sprite are skipped.
void HelloWorld::syncBodiesAndSprites() {
    const float w = screenSize.width, h = screenSize.height;
    for (b2Body* body = world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        auto* sprite = reinterpret_cast<Sprite*>(body->GetUserData().pointer);
        if (!sprite) {
            body = next;
            continue;
        }
        // Removing a node with its body can invalidate the list being walked, including the saved
        // next pointer, so the walk ends here. Bodies further along are synced on the next pass.
        if (std::find(bodiesToRemove.begin(), bodiesToRemove.end(), body) != bodiesToRemove.end()) {
            bodiesToRemove.clear();
            removeNodeWithBody(sprite);
            bodiesToRemove.clear();
            return;
        }
        if (isCourseItem(sprite->getName()) && scrollLayer) {
            // The physics world uses screen coordinates while the item's position is relative to
            // the moving layer, so the body has to be placed anew on every pass. The angle changes
            // sign because sprites and Box2D turn in opposite directions.
            const Vec2 p = scrollLayer->convertToWorldSpace(sprite->getPosition());
            body->SetTransform(b2Vec2(p.x / kPtm, p.y / kPtm), -degreesToRadians(sprite->getRotation()));
            // The front half follows the ring while the ring's position is on the screen. It is
            // not hidden here; updateHurdle does that when the ring is removed.
            if (sprite->getName() == "ring" && ringForwardSprite && Rect(0, 0, w, h).containsPoint(p)) {
                ringForwardSprite->setVisible(true);
                ringForwardSprite->setRotation(sprite->getRotation());
                ringForwardSprite->setPosition(p);
            }
        } else {
            sprite->setPosition(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm);
            sprite->setRotation(-radiansToDegrees(body->GetAngle()));
        }
        body = next;
    }
}

// 12a. No thruster fires: the board bobs and levels out.
void HelloWorld::idleStep(float dt) {
    const float w = screenSize.width, h = screenSize.height;
    // Letting go of both sides ends the climb's speed-up and both sideways ramps, so the next
    // thrust starts from the beginning.
    bothHoldTime = 0;
    scrollSpeedLevel = 1;
    leftThrustRamp = rightThrustRamp = 0;

    const b2Vec2 pos = boardBody->GetPosition();
    // boardDescending remembers the direction between the two heights, which makes the bobbing.
    // With h = 1000 the board sinks from 400 to 380 by 0.05% of its height per pass (0.2 at 400),
    // then rises by 0.07% until it is back at 400.
    if (pos.y * kPtm >= 0.4f * h || boardDescending) {
        const float y = pos.y - 0.0005f * pos.y;
        moveBody(boardBody, pos.x, y);
        if (y * kPtm <= 0.38f * h) boardDescending = false;
    } else {
        const float y = pos.y + 0.0007f * pos.y;
        moveBody(boardBody, pos.x, y);
        if (y * kPtm >= 0.4f * h) boardDescending = true;
    }
    levelOutBooster();
    const float theta = boardBody->GetAngle();
    if (theta != 0) {
        const b2Vec2 l = boardBody->GetWorldPoint(b2Vec2(-1, 1));
        const b2Vec2 r = boardBody->GetWorldPoint(b2Vec2(1, 1));
        b2Vec2 p = boardBody->GetPosition();
        // The tilted board normally drifts on the way it was sliding: 0.5 radians moves it 0.096
        // to the left. When a corner point is under 100 or above w - 200, the drift is reversed
        // and doubled, here 0.19 to the right.
        if (l.x * kPtm < 100 || r.x * kPtm > w - 200)
            p.x += 0.4f * std::sin(theta);
        else
            p.x -= 0.2f * std::sin(theta);
        // Takes off 5% of what is left on each pass, so 40 degrees become 38, then 36.1: quick at
        // first, then ever gentler.
        boardBody->SetTransform(p, theta - 0.05f * theta);
    }
    // Without a Coasting action the course stands still when nobody thrusts; with one it keeps
    // moving and still needs its upkeep.
    if (!scrollLayer->getActionByTag(Game::ActionTag::Coasting))
        scrollLayer->stopAllActions();
    else
        updateHurdle(dt / 15);
}

// Uses the same 5% and drift as the board's own levelling, so the booster settles at the same
// rate. Without a booster, or during the boost, nothing happens.
void HelloWorld::levelOutBooster() {
    if (!gearBody || !boardStyle().booster || boardSprite->getName() != "board") return;
    const float theta = gearBody->GetAngle();
    if (theta == 0) return;
    b2Vec2 p = gearBody->GetPosition();
    p.x -= 0.2f * std::sin(theta);
    gearBody->SetTransform(p, theta - 0.05f * theta);
}

// One side's ramp step: the sideways speed climbs from the initial to the maximum factor.
void HelloWorld::rampStep(float dt, bool leftSide) {
    float& ramp = leftSide ? leftThrustRamp : rightThrustRamp;
    float vx;
    if (ramp < 1) {
        ramp += dt * distanceIncreaseFactor;
        // With an initial factor of 2 and a range of 8, a ramp of 0.5 gives 6. The ramp is tested
        // before it is raised, so its last increment may carry it slightly past 1.
        vx = static_cast<float>(initialDistanceFactor) + ramp * static_cast<float>(distanceFactorRange);
    } else {
        vx = static_cast<float>(maximumDistanceFactor);
    }
    // The vertical speed is set to zero too, which cancels whatever fall or bounce the board had.
    boardBody->SetLinearVelocity(b2Vec2(leftSide ? -vx : vx, 0));
}

// 12b / 12d. One thruster: the board slides away from that side and tilts. Returns true when the
// run ends here.
// Tutorial steps 1 (left) and 2 (right): a long enough hold moves on.
void HelloWorld::advanceSteeringTutorial(float dt, bool leftSide) {
    float& ramp = leftSide ? leftThrustRamp : rightThrustRamp;
    // The ramp doubles as the hold timer. rampStep stops raising it at 1, and the extra dt added
    // here carries it on to 1.6.
    if (tutorialActive && instructionStep == (leftSide ? 1 : 2)) {
        if (ramp > 1.6f) {
            instructionStep = leftSide ? 2 : 3;
            executeNextIntruction();
            playEnabled = false;
            if (leftSide) {
                leftDeactiveNode->setName("leftDeactive");
            } else {
                rightDeactiveNode->setName("rightDeactive");
                // Puts the board level in the middle of the screen, ready for step 3, where both
                // sides are held.
                boardBody->SetTransform(b2Vec2(screenSize.width / 2 / kPtm, boardBody->GetPosition().y), 0);
            }
        } else {
            ramp += dt;
        }
    }
}

// While one side fires, the course's upkeep runs; a hurdle in the board's way pushes it down.
bool HelloWorld::steerPastCourse(float dt) {
    if (boardSprite->getName() != "board") {
        updateHurdle(2 * dt);
        return false;
    }
    if (scrollLayer->getChildrenCount() == 0) return true;
    const float h = screenSize.height;
    const Vec2 boardPos = boardSprite->getPosition();
    // The upkeep called inside may remove later children: the walk holds them.
    Game::forEachChildHeld(scrollLayer, [&](Node* child) {
        const Vec2 p = scrollLayer->convertToWorldSpace(child->getPosition());
        const std::string& name = child->getName();
        if (name == "hurdle") {
            const Rect b = child->getBoundingBox();
            // A hurdle from the left must reach 30 past the board's centre, one from the right 30
            // before it. With the board at x = 500 that means a right edge of at least 530 or a
            // left edge of at most 470.
            const bool reaches = ((b.getMinX() < 0 && b.getMaxX() >= boardPos.x + 30) ||
                                  (b.getMinX() > 0 && b.getMinX() <= boardPos.x - 30)) &&
                                 p.y < h;
            auto* body = static_cast<b2Body*>(child->getUserData());
            if (reaches && body) {
                const b2Vec2 h1 = body->GetWorldPoint(b2Vec2(1, 0));
                const b2Vec2 h2 = body->GetWorldPoint(b2Vec2(1, 1));
                const b2Vec2 q1 = boardBody->GetWorldPoint(b2Vec2(1, 1));
                const b2Vec2 q0 = boardBody->GetWorldPoint(b2Vec2(1, 0));
                // Vertical overlap: the hurdle's lower point is less than 1.25 above the board's
                // upper point, and its upper point is above the board's lower one.
                if (h1.y < q1.y + 1.25f && h2.y > q0.y) {
                    moveBody(boardBody, boardBody->GetPosition().x, boardBody->GetPosition().y - 1.5f);
                    return Game::Walk::Continue;
                }
            }
            updateHurdle(dt / 3);
        } else if (name == "ring") {
            // A ring that has come down to 65% of the screen height stops the scrolling, so it
            // stays within the ball's reach.
            if (p.y < 0.65f * h) scrollLayer->stopAllActions();
        } else {
            updateHurdle(dt / 3);
        }
        return Game::Walk::Continue;
    });
    return false;
}

bool HelloWorld::singleThrustStep(float dt, bool leftSide) {
    bothHoldTime = 0;
    scrollSpeedLevel = 1;
    (leftSide ? rightThrustRamp : leftThrustRamp) = 0;

    advanceSteeringTutorial(dt, leftSide);
    if (steerPastCourse(dt)) return true;

    const float sign = leftSide ? 1.0f : -1.0f;  // left thrust tilts up (positive), right down
    // Booster of boards 10 and 11.
    if (gearBody && boardStyle().booster && boardSprite->getName() == "board") {
        // Multiplying by sign makes a positive angle mean "tilted the way this thruster tilts", so
        // both sides share the code below.
        const float angle = degrees(gearBody) * sign;
        if (angle < 0) {
            setAngle(gearBody, gearBody->GetAngle() + sign * 3.6f * dt);
        } else {
            // rampStep is called again below once the board no longer leans the other way, so with
            // a booster the ramp climbs twice per pass.
            rampStep(dt, leftSide);
            if (angle < 90) setAngle(gearBody, gearBody->GetAngle() + sign * 2.0f * dt);
        }
    }
    // The board levels out first, then slides and tilts.
    const float angle = degrees(boardBody) * sign;
    if (angle < 0) {
        setAngle(boardBody, boardBody->GetAngle() + sign * 3.6f * dt);
    } else {
        rampStep(dt, leftSide);
        if (angle < kMaxBoardTilt) {
            // The sum is capped before it is applied: 59.5 plus 1 gives 60, not 60.5.
            const float tilted = std::min(angle + radiansToDegrees(dt * boardRotationFactor), kMaxBoardTilt);
            setAngle(boardBody, sign * degreesToRadians(tilted));
        }
    }
    return false;
}

// 12c. Both thrusters: the board levels out and holds its height; the course scrolls.
void HelloWorld::bothThrustStep(float dt) {
    const float h = screenSize.height;
    // speedUpScrollWhileClimbing reads this time earlier in the pass, so it sees the value from
    // the previous one.
    bothHoldTime += dt;
    if (tutorialActive && instructionStep == 3 && bothHoldTime > 3.0f) {
        instructionStep = 4;
        executeNextIntruction();
        playEnabled = false;
        leftDeactiveNode->setName("leftDeactive");
        rightDeactiveNode->setName("rightDeactive");
    }
    levelOutBooster();
    const float theta = boardBody->GetAngle();
    if (theta != 0) {
        b2Vec2 p = boardBody->GetPosition();
        p.x -= 0.2f * std::sin(theta);
        boardBody->SetTransform(p, theta - 0.05f * theta);
    }
    adjustBoardToHeight();
    if (boardSprite->getName() != "board") {
        updateHurdle(6 * dt * static_cast<float>(scrollSpeedLevel));
        return;
    }
    // Held for the pass: the upkeep called inside may remove (and free) later children.
    const std::vector<RefPtr<Node>> children(scrollLayer->getChildren().begin(), scrollLayer->getChildren().end());
    for (const RefPtr<Node>& held : children) {
        Node* child = held.get();
        // An earlier round's updateHurdle may have taken this child off the layer; the held
        // reference keeps it alive, but it no longer belongs to the course.
        if (child->getParent() != scrollLayer) continue;
        if (child->getName() == "ring") {
            const Vec2 p = scrollLayer->convertToWorldSpace(child->getPosition());
            if (p.y < 0.65f * h)
                scrollLayer->stopAllActions();
            else if (!scrollLayer->getActionByTag(Game::ActionTag::Thrust))
                scrollLayer->runAction(makeThrustMove(0.21f));
        } else {
            updateHurdle(dt * static_cast<float>(scrollSpeedLevel));
        }
    }
}

// Step 8's end of the speed boost: the normal board, course and exhaust come back.
void HelloWorld::endSpeedBoost() {
    const float h = screenSize.height;
    (void)h;
    // 1. Clear the course items.
    clearCourseItems();
    // 2.
    tezzButton->stopAllActions();
    tezzButton->setScale(1.0f);
    // Box2D destroys a body's joints together with the body. Dropping the joint first and clearing
    // the pointer keeps ballBoardJoint from dangling once the board's body is gone.
    if (ballBoardJoint) {
        world->DestroyJoint(ballBoardJoint);
        ballBoardJoint = nullptr;
    }
    // 3.
    setAngle(boardBody, 0);
    boardSprite->setRotation(0);
    destroyBody(boardBody);
    boardBody = nullptr;
    wingLeftSprite = wingRightSprite = nullptr;
    boardSprite->removeAllChildren(true);
    // 4. Restore the picture.
    if (boardStyle().animated) {
        boardSprite->setSpriteFrame(formatString("Board_%d_1.png", selectedBoard));
        Animation* animation = createBoardAnimation();
        animation->setDelayPerUnit(0.02f);
        boardSprite->runAction(RepeatForever::create(Animate::create(animation)));
    } else {
        // If the cache has no frame under this name, the board keeps its present picture.
        if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName("boardSpriteFrame"))
            boardSprite->setSpriteFrame(frame);
        if (boardStyle().wings) addBoardSevenParts(0.002f);
    }
    // 5.
    boardSprite->setName("board");
    // The board already bears its normal name here, and that name is the mode switch the steps and
    // addHurdle test.
    addBoardBody(boardSprite);
    boardSprite->setContentSize(boardSize);
    computeBoardBodyRect();
    // 6.
    addBoardDecorations();
    // 7.
    tezzTimer = 0;
    if (b2Fixture* ball = ballBody->GetFixtureList()) ball->SetRestitution(1.0f);
    ballBody->SetLinearVelocity(b2Vec2(0, 12));
    scrollLayer->stopAllActions();
    // 8. Resume background placement.
    const int s = savedBackgroundIndex;
    // Index -1 restarts at 0 with nothing placed, and 0 places its items and stays at 0. From 1 to
    // 8 the saved background is furnished and the count moves on: 3 is placed, then 4 is next.
    // From 9 up only the count moves, so 9 leads to 10, the magic walls.
    if (s == -1) {
        backgroundIndex = 0;
    } else if (s == 0) {
        backgroundIndex = 0;
        addHurdle(false);
    } else if (s >= 1 && s <= 8) {
        backgroundIndex = s;
        addHurdle(false);
        backgroundIndex = s + 1;
    } else if (s >= 9) {
        backgroundIndex = s + 1;
    }
    // 9.
    leftDeactiveNode->setName("leftDeactive");
    rightDeactiveNode->setName("rightDeactive");
    AudioEngine::instance().stopEffect(currentTrackID);
    if (soundOn()) playExhaust(boardStyle().rest);
    // 10.
    if (tutorialActive && instructionStep == 5) {
        instructionStep = 6;
        executeNextIntruction();
    }
}
