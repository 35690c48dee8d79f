// HelloWorld: the first game's six-step tutorial (steer left, right, climb, magnet, boost, go).
#include <box2d/box2d.h>

#include "AnimatedLetterLabel.h"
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
// Runs the tutorial from instructionStep. startTutorial builds the figure, balloon and label and
// schedules executeNextIntruction, which puts board and ball back in place and shows the current
// step: touch lessons for 1 to 3, power-ups and the farewell for 4 to 6. The functions that return
// a step's text also place its pictures and may set playEnabled, which decides whether the touch
// handlers act on releases. Those handlers hide the pictures, call for the next instruction and
// finally remove everything.
void pressingAnimation(Sprite* hand) {
    hand->stopAllActions();
    std::vector<SpriteFrame*> frames;
    // The loop alternates the hand's present picture with the pressed one; if that is not loaded,
    // a single picture remains.
    if (hand->getSpriteFrame()) frames.push_back(hand->getSpriteFrame());
    if (SpriteFrame* pressed = SpriteFrameCache::instance().getSpriteFrameByName("InstructionHand_Pressed.png"))
        frames.push_back(pressed);
    // Two frames of 0.5 s last 1 s while the move takes 0.5 s, so in each round the hand moves out
    // and back, then rests for half a second.
    hand->runAction(RepeatForever::create(Spawn::create(
        {Animate::create(Animation::create(frames, 0.5f)),
         Sequence::create({MoveBy::create(0.25f, Vec2(80, -80)), MoveBy::create(0.25f, Vec2(-80, 80))})})));
}

// The two moves cancel out, so the arrow is back at its start every 1.3 s and does not drift.
void arrowBounce(Sprite* arrow) {
    arrow->stopAllActions();
    arrow->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.65f, Vec2(50, 50)), MoveBy::create(0.65f, Vec2(-50, -50))})));
}
}  // namespace

void HelloWorld::startTutorial() {
    const float w = screenSize.width;
    // The sheet must be registered before the frameSprite calls below ask for its pictures.
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("Instruction_%s.plist"));
    tutorialActive = true;
    playEnabled = false;

    instructionTezzSprite = MenuHelpers::frameSprite("InstructionTezz.png");
    const Size tezz = instructionTezzSprite->getBoundingBox().size;
    // Half its size in from the edges puts the figure flush in the lower right corner: at width
    // 720, a 200 by 300 picture goes to (620, 150).
    instructionTezzSprite->setPosition(w - tezz.width / 2, tezz.height / 2);
    instructionBalloonSprite = MenuHelpers::frameSprite("InstructionBalloon.png");
    // Read after the figure is placed, since the balloon is positioned from this box. With its
    // left edge at 520 and a balloon 360 wide, the balloon's x is 520 - 80 = 440.
    const Rect t = instructionTezzSprite->getBoundingBox();
    const Size b = instructionBalloonSprite->getBoundingBox().size;
    instructionBalloonSprite->setPosition(t.getMinX() - b.width / 4.5f, t.getMinY() + t.size.height - b.height / 1.25f);

    instructionLabel =
        AnimatedLetterLabel::createWithTTF("Welcome...", "arial.ttf", 65, Size(0.56f * b.width, 0.9f * b.height),
                                           TextHAlignment::Center, TextVAlignment::Center);
    if (instructionLabel) {
        instructionLabel->setTextColor(Color4(40, 99, 199, 255));
        instructionLabel->setMaxLineWidth(0.55f * b.width);
        instructionLabel->setPosition(b.width / 2.25f, b.height / 2.1f);
        // As a child of the balloon the label uses the balloon's coordinates and is hidden and
        // removed with it.
        instructionBalloonSprite->addChild(instructionLabel);
        instructionLabel->animateInTypewriter(0.6f);
    }
    addChild(instructionTezzSprite, Game::Z::Overlay);
    addChild(instructionBalloonSprite, Game::Z::Overlay);
    instructionStep = 1;

    // The stocks are set before steps 4 and 5 ask for a tap on these icons; the badges show what
    // raiseTo returns.
    magnetCount = Keys::TotalEarnedMagnets.raiseTo(3);
    showBadge(magnetCountLabel, magnetCount);
    tezzCount = Keys::TotalEarnedTezz.raiseTo(2);
    showBadge(tezzCountLabel, tezzCount);
    // The welcome stays for 2.5 s. The step is already 1, so this call shows the first lesson.
    runAction(Sequence::create({DelayTime::create(2.5f), CallFunc::create([this] { executeNextIntruction(); })}));
    ballBody->SetLinearVelocity(b2Vec2(0, 0));
    // Box2D does not move a sleeping body, so the ball hangs in the air until step 3 wakes it.
    ballBody->SetAwake(false);
}

// Resets the bodies even when no step is shown. Box2D forbids SetTransform during a world step, so
// this must not be called from a contact callback.
void HelloWorld::executeNextIntruction() {
    const float w = screenSize.width, h = screenSize.height;
    if (boardBody) boardBody->SetTransform(b2Vec2(w / 2 / kPtm, 0.4f * h / kPtm), 0);
    if (ballBody && boardBody) {
        ballBody->SetLinearVelocity(b2Vec2(0, 0));
        // The ball takes its x from the board just moved, so it sits straight above it: at height
        // 1280 the board is at 512 and the ball at 921.6, before division by kPtm.
        ballBody->SetTransform(b2Vec2(boardBody->GetPosition().x, 0.72f * h / kPtm), 0);
    }
    // The balloon test also covers a call that comes after removeTutorialPictures;
    // showInstructionBalloon relies on it and does not check its pointers.
    if (instructionStep < 1 || instructionStep > 6 || !instructionBalloonSprite) return;

    const std::string text = instructionStep <= 3 ? showTouchInstruction() : showPowerUpInstruction();
    if (instructionLabel) {
        // Letter animations still running are stopped before the text under them changes.
        instructionLabel->stopActionsOnAllSprites();
        instructionLabel->setString(text);
        instructionLabel->animateBigInstructionText(1.0f, 3.0f);
    }
}

// Created on first use and then shared by steps 1 to 3, which only move and show it.
void HelloWorld::ensureInstructionHand() {
    if (!instructionHandSprite) {
        instructionHandSprite = MenuHelpers::frameSprite("InstructionHand.png");
        addChild(instructionHandSprite, Game::Z::Overlay);
    }
}

void HelloWorld::showInstructionBalloon() {
    instructionBalloonSprite->setVisible(true);
    instructionTezzSprite->setVisible(true);
}

std::string HelloWorld::showTouchInstruction() {
    const float w = screenSize.width, h = screenSize.height;
    switch (instructionStep) {
        case 1:
            ensureInstructionHand();
            instructionHandSprite->setPosition(0.25f * w, 0.5f * h);
            pressingAnimation(instructionHandSprite);
            showInstructionBalloon();
            instructionHandSprite->setVisible(true);
            if (instructionLabel) {
                // Size and alignment carry over to the later steps; only step 6 centres the text
                // again.
                instructionLabel->setFontSize(45);
                instructionLabel->setHorizontalAlignment(TextHAlignment::Left);
            }
            return "Touch and hold left half to move left...";
        case 2:
            ensureInstructionHand();
            instructionHandSprite->setPosition(0.8f * w, 0.5f * h);
            showInstructionBalloon();
            instructionHandSprite->setVisible(true);
            playEnabled = true;
            return "Touch and hold right half to move right...";
        case 3: {
            ensureInstructionHand();
            // The cast is unchecked, so this name must be given to sprites only. A null result
            // means the hand has yet to be made.
            auto* second = static_cast<Sprite*>(getChildByName("instructionHand"));
            if (!second) {
                second = MenuHelpers::frameSprite("InstructionHand.png");
                second->setName("instructionHand");
                addChild(second, Game::Z::Overlay);
            }
            second->setPosition(0.25f * w, 0.5f * h);
            pressingAnimation(second);
            instructionHandSprite->setPosition(0.8f * w, 0.5f * h);
            pressingAnimation(instructionHandSprite);
            showInstructionBalloon();
            second->setVisible(true);
            instructionHandSprite->setVisible(true);
            playEnabled = true;
            // This step needs a falling ball, so the sleep set in startTutorial ends here.
            ballBody->SetAwake(true);
            return "Touch both half to move upwards...";
        }
    }
    return "";
}

std::string HelloWorld::showPowerUpInstruction() {
    switch (instructionStep) {
        case 4:
            removeChildByName("instructionHand");
            if (!instructionArrowSprite) {
                instructionArrowSprite = MenuHelpers::frameSprite("InstructionArrow.png");
                addChild(instructionArrowSprite, Game::Z::Overlay);
            }
            // The arrow sits above the icon by its height over 1.4: a height of 140 puts it 100
            // higher.
            instructionArrowSprite->setPosition(
                magnetButton->getPositionX() + 55,
                magnetButton->getPositionY() + instructionArrowSprite->getBoundingBox().size.height / 1.4f);
            instructionArrowSprite->setRotation(45);
            arrowBounce(instructionArrowSprite);
            showInstructionBalloon();
            playEnabled = true;
            return "Tap on the icon to activate Magnet...";
        case 5:
            // This step reuses the arrow made in step 4; without it only the text appears.
            if (instructionArrowSprite) {
                instructionArrowSprite->setPosition(
                    tezzButton->getPositionX() + 95,
                    tezzButton->getPositionY() + instructionArrowSprite->getBoundingBox().size.height / 1.4f);
                instructionArrowSprite->setVisible(true);
            }
            showInstructionBalloon();
            playEnabled = true;
            return "Tap on the icon to activate Tezz...";
        case 6:
            if (instructionArrowSprite) instructionArrowSprite->stopAllActions();
            showInstructionBalloon();
            if (instructionLabel) instructionLabel->setHorizontalAlignment(TextHAlignment::Center);
            playEnabled = true;
            return "WELL DONE...   Touch to start your ADVENTURE!    ";
    }
    return "";
}

// The pictures are hidden, not removed, because the next step shows the same sprites again.
void HelloWorld::hideTutorialPictures() {
    if (instructionBalloonSprite) instructionBalloonSprite->setVisible(false);
    if (instructionTezzSprite) instructionTezzSprite->setVisible(false);
    if (instructionHandSprite) instructionHandSprite->setVisible(false);
}

void HelloWorld::removeTutorialPictures() {
    // The list holds the addresses of the members, so the loop can null them as well; a second
    // call then finds nothing to remove.
    for (Sprite** picture :
         {&instructionBalloonSprite, &instructionTezzSprite, &instructionHandSprite, &instructionArrowSprite}) {
        if (*picture) (*picture)->removeFromParent(true);
        *picture = nullptr;
    }
    // The label went with the balloon, its parent, so only the pointer is left to clear.
    instructionLabel = nullptr;
    removeChildByName("instructionHand");
}
