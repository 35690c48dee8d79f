// HelloWorld: contact rules. They run inside the world step, so they only set requests, queue
// bodies for removal, play sounds and start effects; the frame step changes the world afterwards.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "Counters.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;

namespace {
Sprite* spriteOf(b2Fixture* fixture) {
    return reinterpret_cast<Sprite*>(fixture->GetBody()->GetUserData().pointer);
}

bool named(Sprite* sprite, const char* name) {
    return sprite && sprite->getName() == name;
}

bool isPickupName(Sprite* sprite) {
    return named(sprite, "bag") || named(sprite, "suitcase") || named(sprite, "magnet") || named(sprite, "powerUp");
}

bool deadly(b2Fixture* fixture) {
    return fixture->GetFilterData().categoryBits == 3;
}

// How fast the two bodies close along the contact normal (m/s) as the contact begins; 0 for a
// touch without points (sensors) or bodies that are already parting.
float approachSpeed(b2Contact* contact) {
    if (contact->GetManifold()->pointCount == 0) return 0;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    const b2Vec2 p = manifold.points[0];
    const b2Vec2 vA = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(p);
    const b2Vec2 vB = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(p);
    return std::max(0.0f, -b2Dot(vB - vA, manifold.normal));  // the normal points from A to B
}
}  // namespace

// Ball sounds need both switches: sound on at all, and ball sounds on. A ball riding on the board
// or rolling along a wall ends and begins its contact on almost every step; that is one long touch,
// not new hits, so it is heard once. Otherwise a sound is not restarted within a short gap unless a
// real hit (closing fast, on something the ball had not just left) makes it.
void HelloWorld::playBallSound(const char* file, b2Contact* contact) {
    if (!Keys::Music.isOn() || !Keys::BallSound.isOn()) return;
    if (contact) {
        const b2Body* other = contact->GetFixtureA()->GetBody() == ballBody ? contact->GetFixtureB()->GetBody()
                                                                            : contact->GetFixtureA()->GetBody();
        auto parted = ballPartedAt.find(other);
        if (parted != ballPartedAt.end() && contactSoundClock - parted->second < kBallSoundGap) return;
        auto last = lastBallSoundAt.find(file);
        const bool recent = last != lastBallSoundAt.end() && contactSoundClock - last->second < kBallSoundGap;
        if (recent && approachSpeed(contact) < kRealHitSpeed) return;
    }
    lastBallSoundAt[file] = contactSoundClock;
    AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// The chime: each pickup is a new event and always heard. A magic wall's hit restarts it only when it
// is a new touch, and never more than about four times a second: a ball jammed on a wall meets it
// again on almost every step, which is one touch, not new hits.
void HelloWorld::playChime(const b2Body* wall) {
    if (wall) {
        auto parted = ballPartedAt.find(wall);
        if (parted != ballPartedAt.end() && contactSoundClock - parted->second < kBallSoundGap) return;
        if (chimeHeard && contactSoundClock - lastChimeAt < kChimeGap) return;
    }
    chimeHeard = true;
    lastChimeAt = contactSoundClock;
    MenuHelpers::playEffectOnce("IconSpawn.mp3");
}

void HelloWorld::noteBallParted(b2Contact* contact) {
    const b2Body* a = contact->GetFixtureA()->GetBody();
    const b2Body* b = contact->GetFixtureB()->GetBody();
    if (a != ballBody && b != ballBody) return;
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) return;
    // Old entries say nothing any more; dropping them also forgets bodies destroyed since.
    for (auto it = ballPartedAt.begin(); it != ballPartedAt.end();)
        it = contactSoundClock - it->second >= kBallSoundGap ? ballPartedAt.erase(it) : std::next(it);
    ballPartedAt[a == ballBody ? b : a] = contactSoundClock;
}

void HelloWorld::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2Fixture* ballFixture = ballBody ? ballBody->GetFixtureList() : nullptr;
    const bool ballInvolved = a == ballFixture || b == ballFixture;
    if ((a == ballFixture && isBoardFixture(b)) || (b == ballFixture && isBoardFixture(a))) {
        ballMeetsBoard(contact);
    } else if (ballInvolved && (a->IsSensor() || b->IsSensor())) {
        ballMeetsSensor(a, b);
    } else if (ballInvolved && (deadly(a) || deadly(b))) {
        ballMeetsDeadlyFixture(contact);
    } else if (ballInvolved) {
        ballMeetsOther(contact);
    } else {
        // A hurdle touching the board makes it sink.
        Sprite* spriteA = spriteOf(a);
        Sprite* spriteB = spriteOf(b);
        if (spriteA && spriteB &&
            ((named(spriteA, "hurdle") && isBoardFixture(b)) || (named(spriteB, "hurdle") && isBoardFixture(a))))
            boardSinking = true;
    }
}

bool HelloWorld::isBoardFixture(const b2Fixture* f) const {
    return std::find(boardFixtures.begin(), boardFixtures.end(), f) != boardFixtures.end();
}

void HelloWorld::ballMeetsBoard(b2Contact* contact) {
    playBallSound("ball silver and coffee.mp3", contact);
    if (magnetActive && !ballBoardJoint) {
        if (boardSprite->getName() != "powerup") requestCreateJoint = true;
        return;
    }
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    const b2Vec2 p = manifold.points[0];
    const b2Vec2 base = boardBody->GetPosition();
    const float theta = boardBody->GetAngle();
    const float height = -std::sin(theta) * (p.x - base.x) + std::cos(theta) * (p.y - base.y);
    if (height >= 1.3f) {
        const float s = std::sin(theta);
        const float vx = std::fabs(s) < 0.03f ? ballBody->GetLinearVelocity().x : -21.0f * s;
        ballBody->SetLinearVelocity(b2Vec2(vx, 21.0f));
        if (Game::ballStyle(selectedBall).spins) {
            ballBody->SetAwake(true);
            ballBody->SetAngularVelocity(2.0f);
        }
    }
}

void HelloWorld::ballMeetsSensor(b2Fixture* a, b2Fixture* b) {
    Sprite* spriteA = spriteOf(a);
    Sprite* spriteB = spriteOf(b);
    if (named(spriteA, "bushRight") || named(spriteA, "bushLeft") || named(spriteB, "bushRight") ||
        named(spriteB, "bushLeft"))
        return;
    Sprite* item = nullptr;
    b2Body* itemBody = nullptr;
    if (isPickupName(spriteA) || named(spriteA, "ring")) {
        item = spriteA;
        itemBody = a->GetBody();
    } else if (isPickupName(spriteB)) {
        item = spriteB;
        itemBody = b->GetBody();
    }
    if (!item) return;
    bodiesToRemove.push_back(itemBody);
    const std::string name = item->getName();
    const Vec2 at =
        item->getParent() ? item->getParent()->convertToWorldSpace(item->getPosition()) : item->getPosition();
    auto burst = [this, at](const char* file) {
        ParticleSystem* effect = ParticleSystem::create(file);
        effect->setAutoRemoveOnFinish(true);
        effect->setPosition(at);
        addChild(effect, Game::Z::Overlay);
    };
    if (name == "bag" || name == "suitcase") {
        const int n = name == "bag" ? 200 : 500;
        earnedCoins = addSaturated(earnedCoins, n);
        animateEarnedCoinWithAmout(n, at);
        coinTotal = Keys::TotalEarnedCoins.add(n);
        burst("coin bag suitcase collection.plist");
        playChime(nullptr);
    } else if (name == "magnet") {
        if (!magnetActive) magnet();
        magnetTimer = 0;
        burst("particle magnet explosion.plist");
        playChime(nullptr);
    } else if (name == "powerUp") {
        powerUpRequested = true;
        playChime(nullptr);
    }
}

void HelloWorld::ballMeetsDeadlyFixture(b2Contact* contact) {
    playBallSound("ball broken.mp3", contact);
    burstBallBroken(ballSprite->getPosition());
    lifeLossRequested = true;
}

void HelloWorld::burstBallBroken(Vec2 at) {
    ParticleSystem* effect = ParticleSystem::create("ball broken.plist");
    effect->setAutoRemoveOnFinish(true);
    effect->setPosition(at);
    addChild(effect, Game::Z::Overlay);
}

// A ball (or board) gone off the bottom is heard and seen as a broken one, where it left the screen.
void HelloWorld::markFallenBall() {
    playBallSound("ball broken.mp3", nullptr);
    const Size ball = ballSprite->getBoundingBox().size;
    const float x = std::clamp(ballSprite->getPositionX(), ball.width / 2, screenSize.width - ball.width / 2);
    burstBallBroken(Vec2(x, ball.height / 2));
}

void HelloWorld::ballMeetsOther(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    Sprite* spriteA = spriteOf(a);
    Sprite* spriteB = spriteOf(b);
    playBallSound("ball silver and coffee.mp3", contact);
    if (spriteA && spriteB && (named(spriteA, "MagicWall") || named(spriteB, "MagicWall"))) {
        playChime(named(spriteA, "MagicWall") ? a->GetBody() : b->GetBody());
        wallHitActive = true;
        if (wallHitTimer < 2.0f)
            ++wallHitCount;
        else
            wallHitCount = 1;
        wallHitTimer = 0;
        std::vector<SpriteFrame*> frames;
        for (int i = 1; i <= 6; ++i)
            if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(formatString("MagicWall_%d.PNG", i)))
                frames.push_back(f);
        const bool wallIsA = named(spriteA, "MagicWall");
        lastMagicWall = wallIsA ? a->GetBody() : b->GetBody();
        Sprite* wall = wallIsA ? spriteA : spriteB;
        wall->runAction(Animate::create(Animation::create(frames, 0.08f, 1)));
    }
}

void HelloWorld::EndContact(b2Contact* contact) {
    noteBallParted(contact);
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2Fixture* ballFixture = ballBody ? ballBody->GetFixtureList() : nullptr;
    if (!ballFixture || (a != ballFixture && b != ballFixture)) return;
    if (!a->IsSensor() && !b->IsSensor()) return;
    Sprite* spriteA = spriteOf(a);
    Sprite* spriteB = spriteOf(b);
    b2Body* ring = named(spriteA, "ring") ? a->GetBody() : (named(spriteB, "ring") ? b->GetBody() : nullptr);
    if (!ring) return;
    bodiesToRemove.push_back(ring);
    if (ringForwardSprite) ringForwardSprite->setVisible(false);
    MenuHelpers::playEffectOnce("RingCompletion.mp3");
}
