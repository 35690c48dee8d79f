// HelloWorld: touch steering. Fingers on the two screen halves set each side's thrust state (the
// names of two marker nodes), start the exhaust effects and sound, and move the scroll layer.
#include <algorithm>

#include "AnimatedLetterLabel.h"
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputRouter.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;

namespace {
// Turns fingers into thrust: the began, ended, moved and cancelled handlers work out each finger's
// screen half and pass it to startThrust or releaseSide. Those two swap the side's exhaust, rename
// its marker node and replace the actions on scrollLayer, depending on whether the other side is
// still firing. playGoAnimation registers the handlers and hands over fingers already held. The
// tutorial runs through the same handlers, and in its first two steps releaseSide ends the event
// early through stopEvent. While the game waits on its message, lifted fingers go to
// endLiftedThrust, which leaves the scroll alone.
enum class Half { Left, Centre, Right };

// Only the exact middle is Centre: with w = 720, x = 359 is Left, 360 is Centre and 361 is Right.
// Centre steers neither side; it starts the pause swipe.
Half halfOf(float x, float w) {
    if (x < w / 2) return Half::Left;
    if (x > w / 2) return Half::Right;
    return Half::Centre;
}
}  // namespace

// Opens the game to touch. Each call adds a new pair of listeners, so a second call in the same
// scene would have every touch handled twice.
void HelloWorld::playGoAnimation(Sprite* sprite) {
    // Half the screen plus the sprite's own width carries a centred sprite fully off the right
    // edge: at width 720 a sprite 200 wide moves 560, from 360 to 920.
    sprite->runAction(MoveBy::create(0.2f, Vec2(screenSize.width / 2 + sprite->getBoundingBox().size.width, 0)));
    inputLocked = false;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t) { onTouchesBegan(t); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t) { onTouchesMoved(t); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t) { onTouchesEnded(t); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t) { onTouchesCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key) { onKeyReleased(key); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    takeHeldTouches();
}

// Keys, pad buttons and fingers already down when touches open (held through "Go") steer now, as
// if they had just been pressed.
void HelloWorld::takeHeldTouches(const std::vector<Touch*>& except) {
    // Without a view or a router there is nothing held to take over, so the call does nothing.
    GLView* view = Director::getInstance()->getOpenGLView();
    InputRouter* router = view ? view->getInputRouter() : nullptr;
    if (!router || router->activeTouches().empty()) return;
    std::vector<Touch*> held;
    for (const auto& [id, touch] : router->activeTouches())
        if (std::find(except.begin(), except.end(), touch.get()) == except.end()) held.push_back(touch.get());
    // Held fingers take the normal path, so the tutorial and message checks apply to them too.
    if (!held.empty()) onTouchesBegan(held);
}

// The checks go from strongest to weakest: a stopped or loading game ignores the touch, the last
// tutorial step and the waiting message consume it, and only then does it steer.
void HelloWorld::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (gameStopped || (backgroundSprite && backgroundSprite->getChildByName("loading"))) return;

    if (tutorialActive && instructionStep == 6) {
        Keys::FirstGame.set(1);
        removeTutorialPictures();
        restart();
        return;
    }
    if (messageLabel && messageLabel->getString() == "Touch to Continue") {
        // While inputLocked is set the touch is swallowed and the message stays up.
        if (!inputLocked) {
            if (scoreLabel) scoreLabel->setString(scoreText());
            // The text must be cleared before takeHeldTouches, which calls back into
            // onTouchesBegan: with the message gone that inner call goes on to steering instead of
            // landing here again.
            messageLabel->setString("");
            takeHeldTouches(touches);  // this touch steers nothing; sides still held from before do
        }
        return;
    }

    const float w = screenSize.width;
    for (Touch* touch : touches) {
        const Vec2 at = touch->getLocation();
        const Half half = halfOf(at.x, w);
        if (half == Half::Centre) {
            // One start height serves all fingers; onTouchesMoved measures the pause swipe from
            // it.
            pauseSwipeStartY = at.y;
            continue;
        }
        const bool left = half == Half::Left;
        if (tutorialActive) {
            // For a left finger own is 1 and other is 2, so step 1 accepts it and step 2 ignores
            // it; a right finger is the reverse. From step 3 on, neither matches and both halves
            // steer.
            const int own = left ? 1 : 2;    // the step in which this half is taught
            const int other = left ? 2 : 1;  // the step in which it is held back
            if (instructionStep == own) {
                hideTutorialPictures();
                // Releases are ignored while playEnabled is false, so it must be set here for the
                // lift of this finger to reach releaseSide. The side is only marked active; no
                // thrust starts.
                playEnabled = true;
                (left ? leftDeactiveNode : rightDeactiveNode)->setName(left ? "leftActive" : "rightActive");
                return;
            }
            if (instructionStep == other) return;
        }
        bool stopEvent = false;
        startThrust(left, stopEvent);
        if (stopEvent) return;
    }
}

// Starts one side firing. The scroll move is rebuilt on each press because its duration depends on
// whether the other side fires as well.
void HelloWorld::startThrust(bool left, bool& stopEvent) {
    (void)stopEvent;
    const bool boost = boosting();
    showSideExhaust(left, true);
    (left ? leftDeactiveNode : rightDeactiveNode)->setName(left ? "leftActive" : "rightActive");

    // A coasting action is left to run at any speed level. The loop below clears every action
    // tagged Thrust, not just the first, before the new move is added.
    if (scrollSpeedLevel == 1 && !scrollLayer->getActionByTag(Game::ActionTag::Coasting)) scrollLayer->stopAllActions();
    while (scrollLayer->getActionByTag(Game::ActionTag::Thrust)) scrollLayer->stopActionByTag(Game::ActionTag::Thrust);

    const bool otherActive = left ? rightActive() : leftActive();
    // One side alone gets 0.9 s and both together 0.21 s; during a boost it is 0.05 s either way.
    float seconds = boost ? 0.05f : 0.9f;
    if (otherActive) {
        // Step 3 teaches holding both halves, so its pictures stay until the second side goes
        // down.
        if (tutorialActive && instructionStep == 3) {
            hideTutorialPictures();
            // The second hand is held by name only, and hideTutorialPictures does not cover it.
            removeChildByName("instructionHand");
            playEnabled = true;
        }
        playExhaust(left ? exhaustStyle().climbLeft : exhaustStyle().climbRight);
        seconds = boost ? 0.05f : 0.21f;
        if (boardStyle().animated && !boost) {
            boardSprite->stopAllActions();
            Animation* animation = createBoardAnimation();
            animation->setDelayPerUnit(0.02f);
            boardSprite->runAction(RepeatForever::create(Animate::create(animation)));
        }
    }
    scrollLayer->runAction(makeThrustMove(seconds));
}

// Ends one side's thrust. coastingMoves is 3 for a lifted finger and 10 for one that crossed the
// middle or was cancelled; fromEnded is true only for a real lift.
void HelloWorld::releaseSide(bool left, int coastingMoves, bool fromEnded, bool& stopEvent) {
    const bool boost = boosting();
    showSideExhaust(left, false);
    (left ? leftDeactiveNode : rightDeactiveNode)->setName(left ? "leftDeactive" : "rightDeactive");

    if (tutorialActive && (instructionStep == 1 || instructionStep == 2)) {
        if (fromEnded) executeNextIntruction();
        // Stops onTouchesEnded before its own closing call, so one lift does not run
        // executeNextIntruction twice.
        stopEvent = true;
        return;
    }

    const bool coasting = scrollLayer->getActionByTag(Game::ActionTag::Coasting) != nullptr;
    // From level 2 the scroll coasts on after a release; a coast already running is not restarted.
    // At level 1 it simply stops.
    if (scrollSpeedLevel >= 2 && !coasting) {
        scrollLayer->stopAllActions();
        scrollLayer->runAction(makeCoastingSequence(coastingMoves));
    } else if (scrollSpeedLevel == 1 && !coasting) {
        scrollLayer->stopAllActions();
    }

    const bool otherActive = left ? rightActive() : leftActive();
    if (otherActive) {
        playExhaust(exhaustStyle().rest);
        if (boardStyle().animated && !boost) {
            boardSprite->stopAllActions();
            Animation* animation = createBoardAnimation();
            animation->setDelayPerUnit(0.035f);
            boardSprite->runAction(RepeatForever::create(Animate::create(animation)));
        }
        // The stop above may have ended the move shared with the side still held, so that side
        // gets a new one at single-side duration.
        scrollLayer->runAction(makeThrustMove(boost ? 0.05f : 0.9f));
    } else if (boardStyle().wings && !boost) {
        // showSideExhaust does nothing for wings on release, so the resting flap starts here, once
        // neither side fires.
        flapWings(0.08f);
    }
}

namespace {
// The label's text is itself the waiting state: changing this wording means changing it here, in
// onTouchesBegan and wherever the message is set.
bool waitingForTouch(const HelloWorld& scene) {
    return scene.messageLabel && scene.messageLabel->getString() == "Touch to Continue";
}
bool releasesIgnored(const HelloWorld& scene) {
    return scene.gameStopped || (scene.backgroundSprite && scene.backgroundSprite->getChildByName("loading")) ||
           !scene.playEnabled || waitingForTouch(scene);
}
}  // namespace

// A finger lifted while the game waits for a touch (paused, or a ball just lost) would otherwise
// leave its side firing once play goes on with no finger down: only its thrust state ends here,
// with the idle exhaust; the scroll and the sound wait for play.
void HelloWorld::endLiftedThrust(const std::vector<Touch*>& touches, bool useStartLocation) {
    // Of the cases in releasesIgnored only the waiting message gets through; the other three leave
    // the markers as they are.
    if (gameStopped || (backgroundSprite && backgroundSprite->getChildByName("loading")) || !playEnabled ||
        !waitingForTouch(*this))
        return;
    const float w = screenSize.width;
    for (Touch* touch : touches) {
        const Half half = halfOf(useStartLocation ? touch->getStartLocation().x : touch->getLocation().x, w);
        if (half == Half::Centre) continue;
        const bool left = half == Half::Left;
        if (!(left ? leftActive() : rightActive())) continue;
        showSideExhaust(left, false);
        (left ? leftDeactiveNode : rightDeactiveNode)->setName(left ? "leftDeactive" : "rightDeactive");
        // The marker was renamed just above, so this side already counts as off in the test.
        if (boardStyle().wings && !boosting() && !leftActive() && !rightActive()) flapWings(0.08f);
    }
}

void HelloWorld::onTouchesEnded(const std::vector<Touch*>& touches) {
    if (releasesIgnored(*this)) {
        endLiftedThrust(touches, false);
        return;
    }
    const float w = screenSize.width;
    for (Touch* touch : touches) {
        const Half half = halfOf(touch->getLocation().x, w);
        if (half == Half::Centre) continue;
        bool stopEvent = false;
        releaseSide(half == Half::Left, 3, true, stopEvent);
        if (stopEvent) return;
    }
    // Steps 1 and 2 have normally returned above, so this mainly serves step 3, where lifting
    // either finger puts the scroll back to 0.
    if (tutorialActive && instructionStep != 4 && instructionStep != 5 && instructionStep != 6) {
        scrollLayer->setPositionY(0);
        executeNextIntruction();
    }
}

// Crossing the middle releases the side where the finger began but does not fire the other one. At
// width 720, a finger from x = 300 releases the left side on reaching 360.
void HelloWorld::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (releasesIgnored(*this)) return;
    const float w = screenSize.width;
    for (Touch* touch : touches) {
        const Half began = halfOf(touch->getStartLocation().x, w);
        const Vec2 now = touch->getLocation();
        bool stopEvent = false;
        if (began == Half::Left && now.x >= w / 2) {
            releaseSide(true, 10, false, stopEvent);
        } else if (began == Half::Right && now.x <= w / 2) {
            // The swipe must exceed 400: begun at y = 300, it pauses at 701 but not at 700.
            releaseSide(false, 10, false, stopEvent);
        } else if (began == Half::Centre && now.y > pauseSwipeStartY + 400) {
            pauseGame();
        }
        if (stopEvent) return;
    }
}

// A cancelled finger is judged by where it began, the side it pressed, not by its last position.
void HelloWorld::onTouchesCancelled(const std::vector<Touch*>& touches) {
    if (releasesIgnored(*this)) {
        endLiftedThrust(touches, true);
        return;
    }
    const float w = screenSize.width;
    for (Touch* touch : touches) {
        const Half began = halfOf(touch->getStartLocation().x, w);
        if (began == Half::Centre) continue;
        if (began == Half::Left) boardSprite->removeChildByName("boardParticleLeft");
        bool stopEvent = false;
        releaseSide(began == Half::Left, 10, false, stopEvent);
        if (stopEvent) return;
    }
}

// --- exhaust effects ----------------------------------------------------------------------

const Game::BoardStyle& HelloWorld::boardStyle() const {
    return Game::boardStyle(selectedBoard);
}

// A boost replaces the sounds and side flames of the chosen board without changing selectedBoard.
const Game::BoardStyle& HelloWorld::exhaustStyle() const {
    return boosting() ? Game::kSpeedBoostStyle : boardStyle();
}

// A style with no file leaves the current sound as it is.
void HelloWorld::playExhaust(const Game::ExhaustSound& sound) {
    if (sound.file) restartExhaustSound(sound.file, sound.gain);
}

// The first match wins: boost, booster gear, wings, then plain side flames. Animated boards get no
// flame here, as their frames show the thrust.
void HelloWorld::showSideExhaust(bool left, bool firing) {
    if (boosting())
        addFireParticle(boardSprite, "Center", firing);
    else if (boardStyle().booster && gearSprite)
        addFireParticle(gearSprite, "Center", firing);
    else if (boardStyle().wings)
        firing ? flapWings(0.05f) : void();
    else if (!boardStyle().animated)
        addFireParticle(boardSprite, left ? "Left" : "Right", firing);
}

// Here boost selects the flame of a firing side; it is not the boosting() state.
void HelloWorld::addFireParticle(Sprite* sprite, const char* position, bool boost) {
    if (!sprite) return;
    const std::string where = position;
    const std::string name = "boardParticle" + where;
    bool hadOld = false;
    Vec2 oldPosition;
    if (Node* old = sprite->getChildByName(name)) {
        hadOld = true;
        oldPosition = old->getPosition();
        // The old flame stops emitting and its particles burn out while the new one grows in, so a
        // press or release never snaps the flame to another size.
        if (auto* fading = dynamic_cast<ParticleSystem*>(old)) {
            // The new name frees the old one, so the next lookup finds the new flame and not the
            // fading one.
            fading->setName(name + "Fading");
            fading->stopSystem();
            fading->setAutoRemoveOnFinish(true);
        } else {
            sprite->removeChild(old, true);
        }
    }

    const Game::Flames& flames = where == "Center" ? Game::kCentreFlames : exhaustStyle().flames;
    ParticleSystem* effect = ParticleSystem::create(flames.file(boost, selectedBoard));
    effect->setName(name);
    const float width = sprite->getBoundingBox().size.width;
    const float exhaust = static_cast<float>(boardTuning.exhaustDistance);
    if (where == "Left") {
        effect->setPosition(exhaust, 0);
    } else if (where == "Right") {
        // A replacement stays where the old flame was. A first one is measured from the right
        // edge: width 200 and exhaust 30 give x = 170.
        effect->setPosition(hadOld ? oldPosition : Vec2(width - exhaust, 0));
    } else {
        Vec2 centre(width / 2, 0);
        if (boosting()) centre += Vec2(10, 9);
        effect->setPosition(hadOld ? oldPosition : centre);
    }
    sprite->addChild(effect, where == "Center" ? 3 : 1);
}

void HelloWorld::addNormalBoardFireParticleLeft(Sprite* sprite) {
    addFireParticle(sprite, "Left", false);
}
void HelloWorld::addNormalBoardFireParticleRight(Sprite* sprite) {
    addFireParticle(sprite, "Right", false);
}
void HelloWorld::addNormalBoardFireParticleCenter(Sprite* sprite) {
    addFireParticle(sprite, "Center", false);
}

// Frames that are not loaded are skipped, so the list may be short or empty. The delay is 0 until
// the caller sets it: 30 frames take 0.6 s at 0.02 and 1.05 s at 0.035.
Animation* HelloWorld::createBoardAnimation() {
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= 30; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(formatString("Board_8_%d.png", i)))
            frames.push_back(f);
    return Animation::create(frames, 0, 1);
}
