// Labels: one letter sprite per code point, rebuilds, word wrap, alignment, font errors, batching.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "UiGLFixture.h"
#include "engine/action/Action.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/services/ServicesTestSupport.h"
#include "engine/text/FontAtlas.h"

namespace zen::test {
namespace {

class UiLabelTest : public UiGLTest {};

/// Lines of a layout, as the text of each line (wrap-point spaces and newlines dropped).
std::vector<std::u32string> linesOf(const std::u32string& text, const TextLayoutResult& r) {
    std::vector<std::u32string> lines(static_cast<size_t>(r.lineCount));
    for (size_t i = 0; i < text.size(); ++i) lines[static_cast<size_t>(r.letters[i].line)].push_back(text[i]);
    for (auto& l : lines) {
        while (!l.empty() && (l.back() == U' ' || l.back() == U'\n')) l.pop_back();
    }
    return lines;
}

float textWidth(FontAtlas& atlas, const std::string& text) {
    TextLayoutResult r;
    layoutText(decodeUtf8(text), atlas, TextLayoutOptions(), r);
    return r.textSize.width;
}

// A screen of labels in a font that is not there says so once, not once a label.
TEST_F(UiLabelTest, AMissingFontIsSaidOnceForAllItsLabels) {
    zen::test::LogRecorder log;
    for (int i = 0; i < 25; ++i) Label::createWithTTF("99", "no-such-font-for-labels.ttf", 40 + i);
    EXPECT_EQ(log.countContaining("no-such-font-for-labels.ttf"), 1);
}

TEST_F(UiLabelTest, OneLetterPerCodePointAndNonePastTheLast) {
    Label* label = Label::createWithTTF("Hé y\n!", kTestFont, 40);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getStringLength(), 6);  // 'é' is one code point; space and newline count
    for (int i = 0; i < 6; ++i) EXPECT_NE(label->getLetter(i), nullptr) << i;
    EXPECT_EQ(label->getLetter(6), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);

    Texture2D* page = label->getFontAtlas()->getPage(0);
    EXPECT_EQ(label->getLetter(0)->getTexture(), page);
    EXPECT_EQ(label->getLetter(1)->getTexture(), page);
    // Space and newline keep their index but show nothing.
    EXPECT_FALSE(label->getLetter(2)->isVisible());
    EXPECT_EQ(label->getLetter(2)->getTexture(), nullptr);
    EXPECT_FALSE(label->getLetter(4)->isVisible());
    // Reading order on the first line, the last letter one line lower.
    EXPECT_LT(label->getLetter(0)->getPositionX(), label->getLetter(1)->getPositionX());
    EXPECT_LT(label->getLetter(1)->getPositionX(), label->getLetter(3)->getPositionX());
    EXPECT_LT(label->getLetter(5)->getPositionY(), label->getLetter(0)->getPositionY() - 30);
    EXPECT_EQ(label->getLineCount(), 2);
}

TEST_F(UiLabelTest, SetStringRecreatesLettersAndDropsTheirActions) {
    Scene* scene = runScene();
    Label* label = Label::createWithTTF("abc", kTestFont, 40);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    RefPtr<Sprite> old(label->getLetter(0));
    old->runAction(ScaleTo::create(5, 2));
    ASSERT_EQ(old->getNumberOfRunningActions(), 1u);

    label->setString("abc");  // same text: nothing changes
    EXPECT_EQ(label->getLetter(0), old.get());

    label->setString("wxyz!");
    EXPECT_EQ(label->getStringLength(), 5);  // exact right after setString
    EXPECT_NE(label->getLetter(0), old.get());
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(old->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(label->getLetter(5), nullptr);

    label->setString("");
    EXPECT_EQ(label->getStringLength(), 0);
    EXPECT_EQ(label->getLetter(0), nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
}

TEST_F(UiLabelTest, ChangingTheTextFromALettersOwnActionIsSafe) {
    Scene* scene = runScene();
    Label* label = Label::createWithTTF("abc", kTestFont, 40);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    frame(0.016f);  // the letters are now held by the label alone
    label->getLetter(1)->runAction(Sequence::create({CallFunc::create([label] {
                                                         label->setString("changed");
                                                         EXPECT_EQ(label->getStringLength(), 7);
                                                     }),
                                                     ScaleTo::create(0.1f, 2)}));
    frame(0.016f);
    frame(0.016f);
    EXPECT_EQ(label->getLetter(1)->getNumberOfRunningActions(), 0u);
}

TEST_F(UiLabelTest, WrapNeverBreaksInsideAWord) {
    auto atlas = FontAtlas::get(kTestFont, 40, 1);
    ASSERT_TRUE(atlas);
    struct Case {
        const char* text;
        const char* fitsOnOneLine;  // the wrap width is this text's width (+ 1 point)
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {"aaa bbb ccc", "aaa bbb", {U"aaa bbb", U"ccc"}},
        {"aaa bbb ccc", "aaa", {U"aaa", U"bbb", U"ccc"}},
        {"aaa bbb ccc", "aaa bbb ccc", {U"aaa bbb ccc"}},
        // A word longer than the line stays whole, alone on its line.
        {"a verylongwordhere b", "a b", {U"a", U"verylongwordhere", U"b"}},
        {"verylongwordhere", "a", {U"verylongwordhere"}},
        {"Are you sure you want to reset?", "Are you sure", {U"Are you sure", U"you want to", U"reset?"}},
        // Newlines always break; wrapping goes on inside each paragraph.
        {"one\ntwo three", "two three", {U"one", U"two three"}},
        {"one\ntwo three", "two", {U"one", U"two", U"three"}},
        {"x\n\ny", "x", {U"x", U"", U"y"}},
    };
    for (const Case& c : cases) {
        TextLayoutOptions options;
        options.wrapWidth = textWidth(*atlas, c.fitsOnOneLine) + 1;
        TextLayoutResult r;
        std::u32string text = decodeUtf8(c.text);
        layoutText(text, *atlas, options, r);
        ASSERT_EQ(r.letters.size(), text.size()) << c.text;
        EXPECT_EQ(linesOf(text, r), c.lines) << c.text << " wrapped at the width of '" << c.fitsOnOneLine << "'";
    }
}

TEST_F(UiLabelTest, WrapsAtTheBoxWidthOrMaxLineWidth) {
    Label* label = Label::createWithTTF("aaa bbb ccc", kTestFont, 40);
    ASSERT_NE(label, nullptr);
    const float full = label->getContentSize().width;
    EXPECT_EQ(label->getLineCount(), 1);
    label->setMaxLineWidth(full * 0.8f);
    EXPECT_EQ(label->getLineCount(), 2);
    label->setMaxLineWidth(0);
    label->setDimensions(full * 0.5f, 0);
    EXPECT_EQ(label->getLineCount(), 3);
    EXPECT_FLOAT_EQ(label->getContentSize().width, full * 0.5f);  // the box, not the text
}

TEST_F(UiLabelTest, AlignmentPlacesTheTextInsideTheBox) {
    const Size box(600, 300);
    Label* natural = Label::createWithTTF("Ab\nc", kTestFont, 40);
    ASSERT_NE(natural, nullptr);
    const Size text = natural->getContentSize();
    ASSERT_GT(text.width, 0);
    EXPECT_NEAR(text.height, 2 * natural->getFontAtlas()->getLineHeight(), 0.01);

    // Every placement is the natural (left/top) one shifted by the box's spare room.
    for (auto [h, v] : {std::pair{TextHAlignment::Left, TextVAlignment::Top},
                        {TextHAlignment::Center, TextVAlignment::Center},
                        {TextHAlignment::Right, TextVAlignment::Bottom},
                        {TextHAlignment::Right, TextVAlignment::Top},
                        {TextHAlignment::Left, TextVAlignment::Bottom}}) {
        Label* l = Label::createWithTTF("Ab\nc", kTestFont, 40, box, h, v);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getContentSize(), box);
        const float dy = v == TextVAlignment::Top      ? box.height - text.height
                         : v == TextVAlignment::Center ? (box.height - text.height) / 2
                                                       : 0;
        // Line 1 ("Ab", the widest line) shifts by the box's spare width; line 2 by its own spare width.
        const float spare1 = box.width - text.width;
        const float dx1 = h == TextHAlignment::Left ? 0 : h == TextHAlignment::Center ? spare1 / 2 : spare1;
        for (int i : {0, 1}) {
            EXPECT_NEAR(l->getLetter(i)->getPositionX(), natural->getLetter(i)->getPositionX() + dx1, 0.01) << i;
            EXPECT_NEAR(l->getLetter(i)->getPositionY(), natural->getLetter(i)->getPositionY() + dy, 0.01) << i;
        }
        // Line 2 ("c") is narrower and aligns on its own width.
        const float cx = l->getLetter(3)->getPositionX();
        if (h == TextHAlignment::Left) {
            EXPECT_NEAR(cx, natural->getLetter(3)->getPositionX(), 0.01);
        } else if (h == TextHAlignment::Right) {
            const float right = cx + l->getLetter(3)->getContentSize().width / 2;
            EXPECT_GT(right, box.width - 10);
            EXPECT_LE(right, box.width + 0.01);
        } else {
            EXPECT_NEAR(cx, box.width / 2, 10);
        }
    }
}

// A label asked for before any GL context exists (a box shown during start-up) cannot make its
// atlas; that must not mark the font file unusable for the rest of the process.
TEST_F(UiLabelTest, AFontThatFailedForWantOfAContextWorksOnceThereIsOne) {
    std::ifstream in(kTestFont, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 1000u);
    writeTempFile("early.ttf", font);  // a path no other test has asked for
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    ASSERT_NE(context, nullptr);
    SDL_GL_MakeCurrent(window, nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "early.ttf", 30), nullptr);
    SDL_GL_MakeCurrent(window, context);
    EXPECT_NE(Label::createWithTTF("x", "early.ttf", 30), nullptr);
}

TEST_F(UiLabelTest, MissingOrUnusableFontGivesNullAndOneLogLine) {
    EXPECT_EQ(Label::createWithTTF("x", "no-such-font.ttf", 30), nullptr);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(countLogLinesWith("no-such-font.ttf"), 1);

    clearLog();
    writeTempFile("broken.ttf", "this is not a font");
    EXPECT_EQ(Label::createWithTTF("x", "broken.ttf", 30), nullptr);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(countLogLinesWith("broken.ttf"), 1);

    // Cut short: the header still reads, the letters are gone. Said once, however many labels ask.
    clearLog();
    std::ifstream in(std::string(ZORVANE_ASSET_DIR) + "/arial.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 1000u);
    writeTempFile("cut.ttf", font.substr(0, font.size() / 2));
    EXPECT_EQ(Label::createWithTTF("Daily Coins", "cut.ttf", 30), nullptr);
    EXPECT_EQ(Label::createWithTTF("Daily Coins", "cut.ttf", 40), nullptr);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(countLogLinesWith("cut.ttf"), 1);
}

TEST_F(UiLabelTest, AtlasIsSharedPerFontAndSizeAndRenderedAtTheContentScale) {
    const size_t before = FontAtlas::liveCount();
    {
        RefPtr<Label> a(Label::createWithTTF("one", kTestFont, 30));
        RefPtr<Label> b(Label::createWithTTF("two", kTestFont, 30));
        RefPtr<Label> c(Label::createWithTTF("two", kTestFont, 31));
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
        EXPECT_NE(a->getFontAtlas(), c->getFontAtlas());
        EXPECT_EQ(FontAtlas::liveCount(), before + 2);
        AutoreleasePool::instance().drain();  // only the RefPtrs hold the labels now
    }
    EXPECT_EQ(FontAtlas::liveCount(), before);  // nobody holds them: gone

    Label* one = Label::createWithTTF("Zorvane", kTestFont, 30);
    Director::getInstance()->setContentScaleFactor(2);
    Label* two = Label::createWithTTF("Zorvane", kTestFont, 30);
    ASSERT_TRUE(one && two);
    EXPECT_FLOAT_EQ(two->getFontAtlas()->getPixelSize(), 60);
    // Same size in points, sharper pixels.
    EXPECT_NEAR(two->getContentSize().width, one->getContentSize().width, 2);
    EXPECT_NEAR(two->getContentSize().height, one->getContentSize().height, 2);
}

TEST_F(UiLabelTest, ColourTintsLettersAndOpacityCascades) {
    Scene* scene = runScene();
    Label* label = Label::createWithTTF("ok", kTestFont, 40);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    label->setTextColor(Color4(40, 99, 199, 255));
    EXPECT_EQ(label->getLetter(1)->getColor(), Color3(40, 99, 199));
    label->setString("new");  // the colour survives a rebuild
    EXPECT_EQ(label->getLetter(2)->getColor(), Color3(40, 99, 199));

    label->setOpacity(128);
    renderScene();
    EXPECT_EQ(label->getLetter(0)->getDisplayedOpacity(), 128);
}

TEST_F(UiLabelTest, AllLettersDrawInOneCall) {
    Scene* scene = runScene();
    Label* label = Label::createWithTTF("Forty letters of text, drawn as a batch!", kTestFont, 50);
    ASSERT_NE(label, nullptr);
    label->setPosition(1024, 768);
    scene->addChild(label);
    EXPECT_EQ(renderScene(), 1u);
}

}  // namespace
}  // namespace zen::test
