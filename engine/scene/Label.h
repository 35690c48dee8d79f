// Label — text in a TTF font (FreeType). Every letter is its own sprite (getLetter(i)), so text can
// be animated letter by letter; changing the text rebuilds the letters. Glyph atlases are shared per
// font file and size. Anchor (0.5, 0.5).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

namespace zen {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class FontAtlas;

class Label : public Node {
public:
    /// Null (and a log line) when the font file is missing or unusable. `dimensions` of zero means
    /// the box follows the text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    /// Wraps lines longer than this (points) at spaces; never inside a word. 0 = no wrap.
    void setMaxLineWidth(float width);
    void setTextColor(const Color4& color);
    const Color4& getTextColor() const { return textColor_; }
    /// Letter sprite i (0-based, spaces included), or null past the last letter.
    Sprite* getLetter(int index);
    /// Number of letter sprites.
    int getStringLength();

    void visit(Renderer& renderer, const VisitContext& context) override;

protected:
    Label();
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment h, TextVAlignment v);
    /// Lays out the text into letter sprites now if it changed.
    void updateContent();

    std::string text_, fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    float maxLineWidth_ = 0;
    Color4 textColor_{255, 255, 255, 255};
    std::shared_ptr<FontAtlas> atlas_;
    std::vector<Sprite*> letters_;  // children
    bool contentDirty_ = true;
};

}  // namespace zen
