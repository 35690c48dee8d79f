// AnimatedLetterLabel — letter access, per-letter runners and the letter animations.
#include "AnimatedLetterLabel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/action/Ease.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"

using namespace zen;

namespace {

// Each letter sprite is its own action target. The staggered animations set a starting state where
// they need one, build a single action and pass it to runSequentiallyOrAlone, which has it cloned
// per letter with growing delays; withCompletion adds the closing steps to the letter that
// finishes last. Animations whose path depends on a letter's own position build an action per
// letter in their own loop. No animation stops actions already running, so one started while
// letters are moving takes their positions of that moment as home.
constexpr const char* kTag = "Label";

void logError(const char* message) {
    ZLOG_ERROR(kTag, "AnimatedLetterLabel - %s", message);
}

// Truncates, then clamps, and only then narrows: 127.9 gives 127, 300 gives 255, -5 gives 0.
// Without the clamp 256 would wrap to 0 and hide the letter.
uint8_t toOpacity(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

AnimatedLetterLabel* AnimatedLetterLabel::createWithTTF(const std::string& text, const std::string& fontFile,
                                                        float fontSize, const Size& dimensions,
                                                        TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The smart pointer owns the label from the start, so a failed init releases it on the early
    // return. On success it goes out autoreleased: the caller must parent or retain it to keep it.
    RefPtr<AnimatedLetterLabel> label = adoptRef(new AnimatedLetterLabel());
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) return nullptr;
    return autoreleased(label);
}

// Probes until the first null, so the cost grows with the text; loops that need the count keep it
// in a local.
int AnimatedLetterLabel::numLetters() {
    int n = 0;
    while (getLetter(n)) ++n;
    return n;
}

// Divisor for turning screen distances into label units; replacing an exact 0 keeps the fly-in
// shifts finite.
float AnimatedLetterLabel::safeScaleX() const {
    return getScaleX() != 0 ? getScaleX() : 1.0f;
}
float AnimatedLetterLabel::safeScaleY() const {
    return getScaleY() != 0 ? getScaleY() : 1.0f;
}

// --- setters ---------------------------------------------------------------------------------

void AnimatedLetterLabel::setCharScale(int index, float scale) {
    // A negative index never reaches getLetter, and one past the end comes back as null; both are
    // logged and change nothing.
    Sprite* letter = index >= 0 ? getLetter(index) : nullptr;
    if (!letter) return logError("Could not set character sprite scale, index out of bounds");
    letter->setScale(scale);
}

void AnimatedLetterLabel::setCharOpacity(int index, float opacity) {
    Sprite* letter = index >= 0 ? getLetter(index) : nullptr;
    if (!letter) return logError("Could not set character sprite opacity, index out of bounds");
    letter->setOpacity(toOpacity(opacity));
}

void AnimatedLetterLabel::setCharRotation(int index, float degrees) {
    Sprite* letter = index >= 0 ? getLetter(index) : nullptr;
    if (!letter) return logError("Could not set character sprite rotation, index out of bounds");
    letter->setRotation(degrees);
}

void AnimatedLetterLabel::setAllCharsScale(float scale) {
    for (int i = 0; Sprite* letter = getLetter(i); ++i) letter->setScale(scale);
}

void AnimatedLetterLabel::setAllCharsOpacity(float opacity) {
    for (int i = 0; Sprite* letter = getLetter(i); ++i) letter->setOpacity(toOpacity(opacity));
}

void AnimatedLetterLabel::setAllCharsRotation(float degrees) {
    for (int i = 0; Sprite* letter = getLetter(i); ++i) letter->setRotation(degrees);
}

void AnimatedLetterLabel::offsetAllCharsPositionBy(const Vec2& offset) {
    for (int i = 0; Sprite* letter = getLetter(i); ++i) letter->setPosition(letter->getPosition() + offset);
}

// --- runners ---------------------------------------------------------------------------------

void AnimatedLetterLabel::runActionOnSpriteAtIndex(int index, Action* action) {
    Sprite* letter = index >= 0 ? getLetter(index) : nullptr;
    if (!letter) {
        ZLOG_ERROR(kTag, "AnimatedLetterLabel::runActionOnSpriteAtIndex - index out of bounds");
        return;
    }
    if (action) letter->runAction(action);
}

// Letters stay as they are at that moment, even half faded or off their place. Completion steps
// still pending are dropped too, so callFunc does not run and the label is not removed.
void AnimatedLetterLabel::stopActionsOnAllSprites() {
    for (int i = 0; Sprite* letter = getLetter(i); ++i) letter->stopAllActions();
}

// The order is action, callFunc, removal, so callFunc still finds the label under its parent.
FiniteTimeAction* AnimatedLetterLabel::withCompletion(FiniteTimeAction* action, bool removeOnCompletion,
                                                      FiniteTimeAction* callFunc) {
    if (!callFunc && !removeOnCompletion) return action;
    std::vector<FiniteTimeAction*> steps{action};
    if (callFunc) steps.push_back(callFunc);
    if (removeOnCompletion) {
        // Keep the label alive to the end of the frame: the letter running this is its child.
        steps.push_back(CallFunc::create([this] {
            // Must come before removeFromParent, which may drop the last other reference;
            // otherwise the label could be gone before keepUntilFrameEnd extends its life.
            RefPtr<Node> held(this);
            removeFromParent();
            keepUntilFrameEnd(this);
        }));
    }
    return Sequence::create(steps);
}

void AnimatedLetterLabel::runActionOnAllSprites(FiniteTimeAction* action, bool removeOnCompletion,
                                                FiniteTimeAction* callFunc) {
    if (!action) return;
    const int n = numLetters();
    for (int i = 0; i < n; ++i) {
        FiniteTimeAction* copy = action->clone();
        // The copies start together and last equally long, so one letter can carry the completion
        // for all. callFunc is not cloned and so must not be attached to a second letter. With no
        // letters the loop never runs, and neither callFunc nor the removal happens.
        if (i == n - 1) copy = withCompletion(copy, removeOnCompletion, callFunc);
        getLetter(i)->runAction(copy);
    }
}

void AnimatedLetterLabel::runSequential(FiniteTimeAction* action, float duration, bool reverse, bool removeOnCompletion,
                                        FiniteTimeAction* callFunc) {
    const int n = numLetters();
    // The completion belongs to the letter with the longest wait; on any other it would fire while
    // letters are still waiting or moving.
    const int last = reverse ? 0 : n - 1;
    for (int i = 0; i < n; ++i) {
        const int order = reverse ? n - 1 - i : i;
        // Waits spread evenly from 0 to duration: 5 letters over 2 s wait 0, 0.5, 1, 1.5 and 2 s;
        // in reverse letter 0 waits the 2 s. duration covers only the starts, so the whole run
        // takes that plus the action's own length.
        const float wait = n > 1 ? order * duration / static_cast<float>(n - 1) : 0.0f;
        FiniteTimeAction* steps = Sequence::create({DelayTime::create(wait), action->clone()});
        if (i == last) steps = withCompletion(steps, removeOnCompletion, callFunc);
        getLetter(i)->runAction(steps);
    }
}

void AnimatedLetterLabel::runActionOnAllSpritesSequentially(FiniteTimeAction* action, float duration,
                                                            bool removeOnCompletion, FiniteTimeAction* callFunc) {
    // The count is checked before the action: a label that is too short is logged even for a null
    // action, while a null action on a longer one is dropped silently.
    if (numLetters() < 2) {
        logError("runActionOnAllSpritesSequentially() requires at least 2 children to operate");
        return;
    }
    if (action) runSequential(action, duration, false, removeOnCompletion, callFunc);
}

void AnimatedLetterLabel::runActionOnAllSpritesSequentiallyReverse(FiniteTimeAction* action, float duration,
                                                                   bool removeOnCompletion,
                                                                   FiniteTimeAction* callFunc) {
    if (numLetters() < 2) {
        logError("runActionOnAllSpritesSequentiallyReverse() requires at least 2 children to operate");
        return;
    }
    if (action) runSequential(action, duration, true, removeOnCompletion, callFunc);
}

// With no letters nothing happens, completion steps included. A single letter goes through
// runActionOnAllSprites, where duration and reverse have no effect.
void AnimatedLetterLabel::runSequentiallyOrAlone(FiniteTimeAction* action, float duration, bool reverse,
                                                 bool removeOnCompletion, FiniteTimeAction* callFunc) {
    const int n = numLetters();
    if (n == 0) return;
    if (n == 1) return runActionOnAllSprites(action, removeOnCompletion, callFunc);
    if (reverse)
        runActionOnAllSpritesSequentiallyReverse(action, duration, removeOnCompletion, callFunc);
    else
        runActionOnAllSpritesSequentially(action, duration, removeOnCompletion, callFunc);
}

// --- animations ------------------------------------------------------------------------------

void AnimatedLetterLabel::animateInSwell(float duration) {
    // Must precede the run, so that letters waiting for their turn are invisible. The ScaleTo
    // targets are absolute: letters settle at 1.0 whatever their scale was before.
    setAllCharsScale(0);
    runSequentiallyOrAlone(Sequence::create({ScaleTo::create(0.2f, 1.5f), ScaleTo::create(0.2f, 1.0f)}), duration,
                           false);
}

void AnimatedLetterLabel::animateSwell(float duration) {
    runSequentiallyOrAlone(Sequence::create({ScaleTo::create(0.2f, 1.5f), ScaleTo::create(0.2f, 1.0f)}), duration,
                           false);
}

void AnimatedLetterLabel::animateInTypewriter(float duration) {
    setAllCharsScale(0);
    // A ScaleTo of zero length is a jump to full size, so only the waits are seen: 11 letters over
    // 1 s appear 0.1 s apart.
    runSequentiallyOrAlone(ScaleTo::create(0.0f, 1.0f), duration, false);
}

void AnimatedLetterLabel::animateBigInstructionText(float duration, float scale) {
    setAllCharsScale(0);
    runSequentiallyOrAlone(Sequence::create({ScaleTo::create(0.0f, scale), ScaleTo::create(0.3f, 1.0f)}), duration,
                           false);
}

void AnimatedLetterLabel::animateJump(float duration, float height, bool repeat) {
    const int n = numLetters();
    for (int i = 0; i < n; ++i) {
        Sprite* letter = getLetter(i);
        // A single letter has no neighbours to wait for: it jumps at once.
        const float wait = n > 1 ? i * duration / static_cast<float>(n - 1) : 0.0f;
        // Each jump lands on the letter's own position, so a single shared action could not be
        // cloned here.
        auto* jump = JumpTo::create(0.5f, letter->getPosition(), height, 1);
        if (repeat) {
            // The trailing delay gives all letters the same cycle, wait + 0.5 + (duration - wait),
            // which keeps the stagger over the repeats. With 5 letters over 2 s, letter 1 takes
            // 0.5 + 0.5 + 1.5 = 2.5 s, like the rest. The max covers a wait rounded to just above
            // duration.
            auto* once =
                Sequence::create({DelayTime::create(wait), jump, DelayTime::create(std::max(0.0f, duration - wait))});
            letter->runAction(RepeatForever::create(once));
        } else {
            letter->runAction(Sequence::create({DelayTime::create(wait), jump}));
        }
    }
}

void AnimatedLetterLabel::animateRainbow(float duration) {
    static const Color3 kColors[] = {{255, 0, 0}, {255, 153, 51}, {255, 255, 0},  {0, 255, 0},
                                     {0, 0, 255}, {102, 0, 204},  {255, 51, 255}, {255, 255, 255}};
    std::vector<FiniteTimeAction*> tints;
    // Eight tints of 0.2 s take 1.6 s per letter; the closing white also replaces any tint a
    // letter had before.
    for (const Color3& c : kColors) tints.push_back(TintTo::create(0.2f, c.r, c.g, c.b));
    runSequentiallyOrAlone(Sequence::create(tints), duration, false);
}

void AnimatedLetterLabel::animateInFlyInFromLeft(float duration) {
    // Letters live in the label's scaled space: a screen width of 1000 at scale 0.5 needs a shift
    // of 2000 to move them 1000 on screen.
    const float shift = Director::getInstance()->getVisibleSize().width / safeScaleX();
    offsetAllCharsPositionBy(Vec2(-shift, 0));
    // The move exactly undoes the offset, so letters end where they stood; being relative, one
    // action fits them all.
    runSequentiallyOrAlone(EaseExponentialOut::create(MoveBy::create(1.0f, Vec2(shift, 0))), duration, false);
}

void AnimatedLetterLabel::animateInFlyInFromRight(float duration) {
    const float shift = Director::getInstance()->getVisibleSize().width / safeScaleX();
    offsetAllCharsPositionBy(Vec2(shift, 0));
    runSequentiallyOrAlone(EaseExponentialOut::create(MoveBy::create(1.0f, Vec2(-shift, 0))), duration, true);
}

void AnimatedLetterLabel::animateInFlyInFromTop(float duration) {
    const float shift = Director::getInstance()->getVisibleSize().height / safeScaleY();
    offsetAllCharsPositionBy(Vec2(0, shift));
    runSequentiallyOrAlone(EaseExponentialOut::create(MoveBy::create(1.0f, Vec2(0, -shift))), duration, false);
}

void AnimatedLetterLabel::animateInFlyInFromBottom(float duration) {
    const float shift = Director::getInstance()->getVisibleSize().height / safeScaleY();
    offsetAllCharsPositionBy(Vec2(0, -shift));
    runSequentiallyOrAlone(EaseExponentialOut::create(MoveBy::create(1.0f, Vec2(0, shift))), duration, true);
}

void AnimatedLetterLabel::animateInDropFromTop(float duration) {
    const float shift = Director::getInstance()->getVisibleSize().height / safeScaleY();
    offsetAllCharsPositionBy(Vec2(0, shift));
    runSequentiallyOrAlone(EaseBounceOut::create(MoveBy::create(1.0f, Vec2(0, -shift))), duration, false);
}

void AnimatedLetterLabel::animateInRevealFromLeft(float duration) {
    const int n = numLetters();
    if (n == 0) return;
    setAllCharsOpacity(0);
    Sprite* first = getLetter(0);
    const Vec2 start = first->getPosition();
    // The first letter waits unseen in place while the others slide out from its position. Then it
    // is shown in one step and raised, so that it draws above its neighbours.
    first->runAction(Sequence::create({DelayTime::create(duration), CallFunc::create([first] {
                                           first->setOpacity(255);
                                           first->setLocalZOrder(first->getLocalZOrder() + 10);
                                       })}));
    for (int i = 1; i < n; ++i) {
        Sprite* letter = getLetter(i);
        const Vec2 target = letter->getPosition();
        letter->setPosition(start);
        letter->runAction(
            Spawn::create({EaseExponentialOut::create(MoveTo::create(duration, target)), FadeIn::create(duration)}));
    }
}

void AnimatedLetterLabel::animateInSpin(float duration, int spins) {
    const int n = numLetters();
    if (n == 0) return;
    setAllCharsOpacity(0);
    const float centreX = getContentSize().width / 2;
    for (int i = 0; i < n; ++i) {
        Sprite* letter = getLetter(i);
        const Vec2 target = letter->getPosition();
        letter->setPosition(Vec2(centreX, target.y));
        letter->runAction(Spawn::create({EaseExponentialOut::create(MoveTo::create(duration, target)),
                                         EaseSineOut::create(RotateBy::create(duration, -360.0f * spins)),
                                         FadeIn::create(duration)}));
    }
    // Label and letters turn opposite ways and cancel at the end: 2 spins give +720 and -720
    // degrees. In between letters tilt, since their turn eases out and the label's is linear.
    runAction(RotateBy::create(duration, 360.0f * spins));
}

void AnimatedLetterLabel::animateStretchElastic(float stretchDuration, float releaseDuration, float stretchAmount) {
    const float quarterWidth = getContentSize().width / 4;
    for (int i = 0; Sprite* letter = getLetter(i); ++i) {
        const Vec2 home = letter->getPosition();
        // With width 400 and amount 2, letters at x 100, 200 and 300 go to 0, 200 and 400: the
        // spacing doubles around the middle.
        const Vec2 stretched((home.x - quarterWidth) * stretchAmount, home.y);
        letter->runAction(Sequence::create({MoveTo::create(stretchDuration, stretched),
                                            EaseElasticOut::create(MoveTo::create(releaseDuration, home))}));
    }
}

void AnimatedLetterLabel::flyPastAndRemove() {
    const float width = Director::getInstance()->getVisibleSize().width / safeScaleX();
    offsetAllCharsPositionBy(Vec2(-width, 0));
    // Relative to its home, a letter goes from -width to 0, drifts to 0.05 width and leaves to
    // 1.05 width, in 0.5 + 0.9 + 0.5 = 1.9 s.
    auto* pass = Sequence::create(
        {EaseExponentialInOut::create(MoveBy::create(0.5f, Vec2(width, 0))),
         Spawn::create({MoveBy::create(0.9f, Vec2(width * 0.05f, 0)),
                        Sequence::create({ScaleTo::create(0.45f, 1.5f), ScaleTo::create(0.45f, 1.0f)})}),
         EaseExponentialInOut::create(MoveBy::create(0.5f, Vec2(width, 0)))});
    // In reverse letter 0 leaves last and carries the removal, 0.7 + 1.9 = 2.6 s after the call
    // when there are several letters.
    runSequentiallyOrAlone(pass, 0.7f, true, true);
}

void AnimatedLetterLabel::animateInVortex(float duration, int spins) {
    const int n = numLetters();
    if (n == 0) return;
    const Size size = getContentSize();
    // The added 1 keeps the radius above zero even for an empty content size; 400 x 100 gives 301.
    const float startRadius = std::max(size.width, size.height) * 0.75f + 1.0f;
    // Zero or negative spins count as one turn, so steps is at least 12 and the divisions below
    // are sound.
    const int turns = std::max(1, spins);
    const int stepsPerTurn = 12;
    const int steps = turns * stepsPerTurn;
    setAllCharsOpacity(0);
    for (int i = 0; i < n; ++i) {
        Sprite* letter = getLetter(i);
        const Vec2 home = letter->getPosition();
        const float phase = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        // A path of short moves whose radius around the letter's home shrinks to nothing.
        std::vector<FiniteTimeAction*> path;
        // At step s the radius has shrunk by s / steps while the angle advances. With 2 turns
        // there are 24 steps: step 12 is one full turn at half radius, and step 24 has radius 0,
        // so the letter ends exactly at home.
        for (int s = 1; s <= steps; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(steps);
            const float r = startRadius * (1 - f);
            const float angle = phase + 2 * kPi * turns * f;
            path.push_back(MoveTo::create(duration / steps, home + Vec2(std::cos(angle) * r, std::sin(angle) * r)));
        }
        // This is the path's point for s = 0, so the first move starts on the spiral without a
        // jump.
        letter->setPosition(home + Vec2(std::cos(phase), std::sin(phase)) * startRadius);
        letter->runAction(Spawn::create({Sequence::create(path), FadeIn::create(duration)}));
    }
}
