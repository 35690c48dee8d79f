// Animated letter labels on a real GL context: misuse messages, letter-by-letter timing, completion
// steps and the one-letter text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AnimatedLetterLabel.h"
#include "GameTestSupport.h"
#include "engine/action/Action.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using gametest::LogCapture;

/// The game's font when the assets are built, else a system font of the same family.
std::string testFont() {
    const std::string game = std::string(ZORVANE_ASSET_DIR) + "/american-typewriter-bold.ttf";
    if (std::filesystem::exists(game)) return game;
    return "/usr/share/fonts/truetype/lato/Lato-Bold.ttf";
}

// The tests step time with frame() and run() and compare the scale, position and opacity of single
// letter sprites. A label only animates as part of the running scene, so label() adds it there,
// and the scene then keeps it alive.
class AnimatedLetterLabelTest : public gametest::GLSceneTest {
protected:
    AnimatedLetterLabel* label(const std::string& text) {
        AnimatedLetterLabel* l = AnimatedLetterLabel::createWithTTF(text, testFont(), 40);
        // An ASSERT cannot be used in a function that returns a value, so a failure is only
        // recorded here. Callers have to check for null themselves.
        EXPECT_NE(l, nullptr) << testFont();
        if (l) scene->addChild(l);
        return l;
    }
};

TEST_F(AnimatedLetterLabelTest, MissingFontGivesNoLabel) {
    LogCapture log;
    // The capture only keeps the expected message out of the test output; its content is not
    // compared.
    EXPECT_EQ(AnimatedLetterLabel::createWithTTF("1", "no-such-font.ttf", 40), nullptr);
}

TEST_F(AnimatedLetterLabelTest, OutOfRangeLettersAreReportedAndLeftAlone) {
    AnimatedLetterLabel* l = label("AB");
    ASSERT_TRUE(l);
    ASSERT_EQ(l->numLetters(), 2);
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // The two letters have the indices 0 and 1, so 2 is the first one past the end; 5 and -1 cover
    // the far side and the negative side.
    const Case cases[] = {
        {[l] { l->setCharScale(2, 3); },
         "AnimatedLetterLabel - Could not set character sprite scale, index out of bounds"},
        {[l] { l->setCharOpacity(5, 0); },
         "AnimatedLetterLabel - Could not set character sprite opacity, index out of bounds"},
        {[l] { l->setCharRotation(2, 90); },
         "AnimatedLetterLabel - Could not set character sprite rotation, index out of bounds"},
        {[l] { l->runActionOnSpriteAtIndex(2, zen::ScaleTo::create(0, 3)); },
         "AnimatedLetterLabel::runActionOnSpriteAtIndex - index out of bounds"},
        {[l] { l->runActionOnSpriteAtIndex(-1, zen::ScaleTo::create(0, 3)); },
         "AnimatedLetterLabel::runActionOnSpriteAtIndex - index out of bounds"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so the comparison sees the message of that one call.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.message});
    }
    // Gives an action that was started by mistake the time to change a letter before the letters
    // are compared.
    run(0.1f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(l->getLetter(i)->getScale(), 1.0f);
        EXPECT_EQ(l->getLetter(i)->getRotation(), 0.0f);
        EXPECT_EQ(l->getLetter(i)->getOpacity(), 255);
    }
    // Rounding would give 128 here.
    l->setCharOpacity(1, 127.9f);
    EXPECT_EQ(l->getLetter(1)->getOpacity(), 127);  // truncated
}

TEST_F(AnimatedLetterLabelTest, SequentialRunsNeedTwoLetters) {
    AnimatedLetterLabel* one = label("7");
    ASSERT_TRUE(one);
    LogCapture log;
    one->runActionOnAllSpritesSequentially(zen::ScaleTo::create(0, 2), 1.0f);
    one->runActionOnAllSpritesSequentiallyReverse(zen::ScaleTo::create(0, 2), 1.0f);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "AnimatedLetterLabel - runActionOnAllSpritesSequentially() requires at least 2 children to operate",
                  "AnimatedLetterLabel - runActionOnAllSpritesSequentiallyReverse() requires at least 2 children to "
                  "operate"}));
    // An action of zero length would have set the scale to 2 by now, so a scale of 1 shows that
    // neither call started one.
    run(0.1f);
    EXPECT_EQ(one->getLetter(0)->getScale(), 1.0f);
}

TEST_F(AnimatedLetterLabelTest, OneLetterTextStillAppearsAfterAnAnimateIn) {
    // A single-digit score on the game-over screen must show.
    AnimatedLetterLabel* one = label("7");
    ASSERT_TRUE(one);
    LogCapture log;
    one->animateInSwell(1.0f);
    // The letter is hidden at once, before any frame. Since the sequential run refuses a single
    // letter, as the test above shows, the animation needs another way to bring it back, or it
    // would stay at zero.
    EXPECT_EQ(one->getLetter(0)->getScale(), 0.0f);
    run(0.5f);
    EXPECT_EQ(one->getLetter(0)->getScale(), 1.0f);
    EXPECT_TRUE(log.errors().empty());

    one->animateBigInstructionText(1.0f, 3.0f);
    run(0.5f);
    EXPECT_EQ(one->getLetter(0)->getScale(), 1.0f);
}

TEST_F(AnimatedLetterLabelTest, TypewriterRevealsLettersOneByOne) {
    AnimatedLetterLabel* l = label("ABC");
    ASSERT_TRUE(l);
    // The time is shared among the gaps between letters: 0.6 s over two gaps makes 0.3 s each.
    l->animateInTypewriter(0.6f);  // letters at 0, 0.3 and 0.6 s
    auto scales = [l] {
        return std::vector<float>{l->getLetter(0)->getScale(), l->getLetter(1)->getScale(),
                                  l->getLetter(2)->getScale()};
    };
    frame(0.1f);
    EXPECT_EQ(scales(), (std::vector<float>{1, 0, 0}));
    frame(0.1f);
    // The clock is now at 0.35 s, just past the second letter's turn; the next frame takes it to
    // 0.65 s, past the third.
    frame(0.15f);
    EXPECT_EQ(scales(), (std::vector<float>{1, 1, 0}));
    frame(0.3f);
    EXPECT_EQ(scales(), (std::vector<float>{1, 1, 1}));
}

TEST_F(AnimatedLetterLabelTest, CompletionCallsOnceThenRemovesTheLabel) {
    AnimatedLetterLabel* l = label("GO!");
    ASSERT_TRUE(l);
    int calls = 0;
    // Three letters run the action, but the callback must come once for the whole label, and only
    // after the 0.2 s are over.
    l->runActionOnAllSprites(zen::ScaleTo::create(0.2f, 2.0f), true, zen::CallFunc::create([&calls] { ++calls; }));
    frame(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    run(0.3f);
    EXPECT_EQ(calls, 1);
    // The label has left the scene and may be gone, so it must not be used from here on. The last
    // run only checks that no second call follows.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    run(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimatedLetterLabelTest, EmptyLabelHasNoLettersAndAnimationsDoNothing) {
    AnimatedLetterLabel* l = label("");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->numLetters(), 0);
    // A call that reached for a letter by index would log an out-of-bounds error, so an empty log
    // shows that the calls cope with having no letters.
    LogCapture log;
    l->setAllCharsScale(2);
    l->setAllCharsOpacity(0);
    l->offsetAllCharsPositionBy(zen::Vec2(5, 5));
    l->animateInSwell(1);
    l->animateJump(1, 10, true);
    l->animateInSpin(1, 2);
    l->animateInVortex(1, 2);
    l->flyPastAndRemove();
    run(0.2f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AnimatedLetterLabelTest, JumpOfOneLetterStartsAtOnceAndReturnsHome) {
    AnimatedLetterLabel* one = label("5");
    ASSERT_TRUE(one);
    const zen::Vec2 home = one->getLetter(0)->getPosition();
    one->animateJump(1.0f, 20, false);
    // A quarter of a second in, the letter must already be clearly above its home, which leaves no
    // room for a start delay.
    frame(0.25f);
    EXPECT_GT(one->getLetter(0)->getPositionY(), home.y + 5);
    run(0.4f);
    // The comparison is exact: by about 0.65 s the jump has to put the letter back on its starting
    // point, with no drift left over.
    EXPECT_EQ(one->getLetter(0)->getPosition(), home);
}

}  // namespace
