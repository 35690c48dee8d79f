// AnimatedLetterLabel — a text label whose letters (one sprite each) can be animated one by one:
// swell, typewriter, jump, fly-ins, spins and more. Every animation acts on the letters as they are
// when it is called; changing the text afterwards rebuilds them.
#pragma once

#include <string>

#include "engine/action/Action.h"
#include "engine/scene/Label.h"

class AnimatedLetterLabel : public zen::Label {
public:
    /// A new label in a TTF font; null when the font file is missing or unusable.
    static AnimatedLetterLabel* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                              const zen::Size& dimensions = zen::Size(),
                                              zen::TextHAlignment hAlignment = zen::TextHAlignment::Left,
                                              zen::TextVAlignment vAlignment = zen::TextVAlignment::Top);

    /// Number of letter sprites (0 for an empty text).
    int numLetters();

    // --- per-letter and all-letter setters ------------------------------------------------
    void setCharScale(int index, float scale);
    /// Opacity 0 to 255 (truncated to an integer).
    void setCharOpacity(int index, float opacity);
    /// Degrees, clockwise positive.
    void setCharRotation(int index, float degrees);
    void setAllCharsScale(float scale);
    void setAllCharsOpacity(float opacity);
    void setAllCharsRotation(float degrees);
    /// Moves every letter by `offset` points.
    void offsetAllCharsPositionBy(const zen::Vec2& offset);

    // --- running actions on letters ---------------------------------------------------------
    void runActionOnSpriteAtIndex(int index, zen::Action* action);
    void stopActionsOnAllSprites();
    /// A copy of `action` on every letter at once; the last letter then runs `callFunc` (if any) and,
    /// with `removeOnCompletion`, removes the label from its parent.
    void runActionOnAllSprites(zen::FiniteTimeAction* action, bool removeOnCompletion = false,
                               zen::FiniteTimeAction* callFunc = nullptr);
    /// Letter i waits i × duration / (n − 1), then runs a copy of `action`; the last letter then runs
    /// the completion steps. Needs at least two letters.
    void runActionOnAllSpritesSequentially(zen::FiniteTimeAction* action, float duration,
                                           bool removeOnCompletion = false, zen::FiniteTimeAction* callFunc = nullptr);
    /// As above with the waits reversed (letter 0 waits longest, completion on letter 0).
    void runActionOnAllSpritesSequentiallyReverse(zen::FiniteTimeAction* action, float duration,
                                                  bool removeOnCompletion = false,
                                                  zen::FiniteTimeAction* callFunc = nullptr);

    // --- animations (seconds) ---------------------------------------------------------------
    /// From scale 0, each letter swells to 1.5 and settles at 1.0, one after another over `duration`.
    void animateInSwell(float duration);
    /// Each letter swells to 1.5 and back, one after another (letters stay visible).
    void animateSwell(float duration);
    /// Letters appear one by one over `duration`.
    void animateInTypewriter(float duration);
    /// Letters appear one by one at `scale` and shrink to 1.0 in 0.3 s.
    void animateBigInstructionText(float duration, float scale);
    /// Each letter hops once (`height` points, 0.5 s), one after another; with `repeat`, forever.
    void animateJump(float duration, float height, bool repeat);
    /// Each letter tints through the rainbow back to white in 0.2 s steps.
    void animateRainbow(float duration);
    void animateInFlyInFromLeft(float duration);
    void animateInFlyInFromRight(float duration);
    void animateInFlyInFromTop(float duration);
    void animateInFlyInFromBottom(float duration);
    void animateInDropFromTop(float duration);
    void animateInRevealFromLeft(float duration);
    void animateInSpin(float duration, int spins);
    void animateStretchElastic(float stretchDuration, float releaseDuration, float stretchAmount);
    /// Letters fly in from the left, drift and swell, fly out; then the label removes itself.
    void flyPastAndRemove();
    /// Letters spiral in around their places while fading in.
    void animateInVortex(float duration, int spins);

protected:
    AnimatedLetterLabel() = default;

private:
    /// Sequential run for animations: a single letter runs at once instead of failing, so a
    /// one-letter text (a single-digit score) still shows.
    void runSequentiallyOrAlone(zen::FiniteTimeAction* action, float duration, bool reverse,
                                bool removeOnCompletion = false, zen::FiniteTimeAction* callFunc = nullptr);
    void runSequential(zen::FiniteTimeAction* action, float duration, bool reverse, bool removeOnCompletion,
                       zen::FiniteTimeAction* callFunc);
    /// The action for the letter that carries the completion steps.
    zen::FiniteTimeAction* withCompletion(zen::FiniteTimeAction* action, bool removeOnCompletion,
                                          zen::FiniteTimeAction* callFunc);
    float safeScaleX() const;
    float safeScaleY() const;
};
