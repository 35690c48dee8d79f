// Label — text in a TTF font (FreeType). Every code point of the text is its own letter sprite
// (getLetter(i)), so text can be animated letter by letter: spaces and newlines get invisible
// sprites, so letter i is always code point i. Changing the text, size, box or alignment recreates
// the letters (actions on old letters end with them). Glyph atlases are shared per font file and
// size, so all letters of a label draw in one call. Anchor (0.5, 0.5).
//
// The layout is lazy: setters mark it stale, and it is redone on the next visit or by any getter
// below that reports letters or size.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/text/TextLayout.h"

namespace zen {

class FontAtlas;

class Label : public Node {
public:
    /// Null (and one log line) when the font file is missing or unusable. A zero component of
    /// `dimensions` means that side of the box follows the text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);
    ~Label() override;

    /// UTF-8 text; '\n' starts a new line. Setting the same text again keeps the letters.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// Size in points (glyphs are rendered at size × the director's content scale factor pixels).
    /// A size the font cannot take logs and keeps the old one.
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    /// The box in points; 0 in a component: that side follows the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    /// Wraps lines longer than this (points) at spaces, never inside a word; a word longer than
    /// the line stays whole on a line of its own. 0 = wrap at the box width only (if any).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    /// Tints the letters (alpha = the letters' own opacity). Kept across rebuilds.
    void setTextColor(const Color4& color);
    const Color4& getTextColor() const { return textColor_; }
    /// Same as the text colour's RGB (tint actions on the label tint its letters).
    void setColor(const Color3& color) override;

    /// Letter sprite i (0-based, one per code point), or null when i < 0 or past the last letter.
    Sprite* getLetter(int index);
    /// Number of letter sprites (code points of the text).
    int getStringLength();
    /// Number of lines of the current layout.
    int getLineCount();
    /// The box in points, up to date with the last setter (the Node form may lag until a visit).
    const Size& getContentSize();
    using Node::getContentSize;
    /// The shared atlas (for tests and benchmarks).
    FontAtlas* getFontAtlas() const { return atlas_.get(); }

    void visit(Renderer& renderer, const VisitContext& context) override;

protected:
    Label();
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment h, TextVAlignment v);
    /// Lays out the text into letter sprites now if anything changed.
    void updateContent();
    void applyTextColor();
    /// Pixels per point the glyphs are drawn at: the content scale of the label's services.
    float contentScale() const;

    std::string text_, fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    float maxLineWidth_ = 0;
    Color4 textColor_{255, 255, 255, 255};
    std::shared_ptr<FontAtlas> atlas_;
    std::vector<RefPtr<Sprite>> letters_;  // children, also held here so a letter someone removed stays valid
    int lineCount_ = 0;
    bool contentDirty_ = true;
};

}  // namespace zen
