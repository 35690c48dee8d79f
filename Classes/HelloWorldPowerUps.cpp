// HelloWorld: the magnet and speed-boost ("Tezz") buttons, and powerUp, which turns the board into
// the boost board with the ball welded on top.
#include <box2d/box2d.h>

#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "StoredKeys.h"
#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;
using Game::kPtm;

namespace {
void pulseForever(Node* button) {
    button->runAction(
        RepeatForever::create(Sequence::create({ScaleBy::create(0.35f, 1.25f), ScaleBy::create(0.35f, 0.8f)})));
}
}  // namespace

void HelloWorld::onMagnetIconClicked() {
    if (magnetCount <= 0 || magnetActive || !world) return;
    if (tutorialActive) {
        if (instructionStep != 4) return;
        hideTutorialPictures();
        playEnabled = true;
    }
    // Spent from what the store holds now (another scene may have changed it since this one began).
    const std::optional<int> left = Keys::TotalEarnedMagnets.take(1);
    magnetCount = left.value_or(0);
    showBadge(magnetCountLabel, magnetCount);
    if (!left) return;
    magnet();
    pulseForever(magnetButton);
    MenuHelpers::playEffectOnce("manually power activate in game play.mp3");
}

void HelloWorld::onTezzIconClicked() {
    // A boost already runs, or one is already asked for this frame: a second press would spend
    // stock for nothing.
    if (tezzCount <= 0 || boardSprite->getName() == "powerup" || powerUpRequested || !world) return;
    if (tutorialActive) {
        if (instructionStep != 5) return;
        hideTutorialPictures();
        playEnabled = true;
    }
    const std::optional<int> left = Keys::TotalEarnedTezz.take(1);
    tezzCount = left.value_or(0);
    showBadge(tezzCountLabel, tezzCount);
    if (!left) return;
    powerUpRequested = true;
    pulseForever(tezzButton);
    MenuHelpers::playEffectOnce("manually power activate in game play.mp3");
}

void HelloWorld::powerUp() {
    const float h = screenSize.height;
    if (boardSprite->getName() == "powerup") {  // a pickup while a boost already runs
        powerUpRequested = false;
        return;
    }
    // 1–2.
    if (ringForwardSprite) ringForwardSprite->setVisible(false);
    if (ballBoardJoint) {
        world->DestroyJoint(ballBoardJoint);
        ballBoardJoint = nullptr;
        magnetActive = false;
        powerUpRequested = false;
        // The boost ended the magnet's hold: its button stops claiming a running magnet.
        if (magnetButton) {
            magnetButton->stopAllActions();
            magnetButton->setScale(1.0f);
        }
    }
    if (gearJoint) {
        world->DestroyJoint(gearJoint);
        gearJoint = nullptr;
    }
    // 3–5.
    savedBackgroundIndex = backgroundIndex - 1;
    boardSprite->stopAllActions();
    clearCourseItems();
    // 6.
    wingLeftSprite = wingRightSprite = nullptr;
    boardSprite->removeAllChildren(true);
    boardBody->SetTransform(boardBody->GetPosition(), 0);
    boardSprite->setRotation(0);
    powerUpRequested = false;
    // 7. The boost board.
    destroyBody(boardBody);
    boardBody = nullptr;
    boardSprite->setContentSize(Size());
    boardSprite->setSpriteFrame("powerup.png");
    Sprite* glow = MenuHelpers::frameSprite("powerup.png");
    const Size box = boardSprite->getBoundingBox().size;
    glow->setPosition(box.width / 2, box.height / 2);
    boardSprite->addChild(glow, 4);
    boardSprite->setName("powerup");
    // 8.
    addBoardBody(boardSprite);
    tezzTimer = 0;
    // 9.
    if (boardStyle().booster && gearBody) {
        gearJoint = nullptr;
        destroyBody(gearBody);
        gearBody = nullptr;
        if (gearSprite) {
            gearSprite->unscheduleUpdate();
            gearSprite->removeFromParent(true);
            gearSprite = nullptr;
        }
    }
    // 10.
    addNormalBoardFireParticleCenter(boardSprite);
    // 11–12. The ball rides welded on the rocket.
    ballBody->SetLinearVelocity(b2Vec2(0, 0));
    ballBody->SetTransform(b2Vec2(boardBody->GetPosition().x, (h / 1.2f) / kPtm), 0);
    ballBoardJoint = weldBallToBoard(b2Vec2(-1.0f, 5.4f));
    // 13. Thrust from the current state.
    scrollLayer->stopAllActions();
    if (leftActive() && rightActive())
        scrollLayer->runAction(makeThrustMove(0.05f));
    else if (leftActive() || rightActive())
        scrollLayer->runAction(makeThrustMove(0.15f));
}
