// Label — letter sprites laid out from a shared FreeType atlas (see Label.h).
#include "engine/scene/Label.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/EngineServices.h"
#include "engine/text/FontAtlas.h"

namespace zen {

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // The RefPtr destroys the label when the early return is taken because no atlas could be had.
    RefPtr<Label> label = adoptRef(new Label());
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, h, v)) return nullptr;
    return autoreleased(label);
}

float Label::contentScale() const {
    const EngineServices* services = getServices();
    // With no services installed the scale counts as 1, so glyphs are drawn at one pixel per
    // point.
    return services ? services->getContentScaleFactor() : 1.0f;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment h, TextVAlignment v) {
    atlas_ = FontAtlas::get(fontFile, fontSize, contentScale(), "Label");
    if (!atlas_) return false;
    text_ = text;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    contentDirty_ = true;
    updateContent();  // callers place things by the label's size right away
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    contentDirty_ = true;
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    // The new atlas is fetched before anything changes, so on failure the old atlas, size and
    // letters still belong together.
    auto atlas = FontAtlas::get(fontFile_, size, contentScale(), "Label");
    if (!atlas) return;
    atlas_ = std::move(atlas);
    fontSize_ = size;
    contentDirty_ = true;
}

void Label::setDimensions(float width, float height) {
    if (dimensions_ == Size(width, height)) return;
    dimensions_ = Size(width, height);
    contentDirty_ = true;
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    contentDirty_ = true;
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    setAlignment(h, vAlign_);
}

void Label::setMaxLineWidth(float width) {
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    contentDirty_ = true;
}

void Label::setTextColor(const Color4& color) {
    textColor_ = color;
    // A colour change needs no new layout: existing letters are tinted in place, and letters made
    // later read textColor_ in updateContent.
    applyTextColor();
}

void Label::setColor(const Color3& color) {
    Node::setColor(color);
    // The alpha is kept: setting (255, 0, 0) on a text colour with alpha 128 gives (255, 0, 0,
    // 128).
    textColor_ = Color4(color, textColor_.a);
    applyTextColor();
}

void Label::applyTextColor() {
    Color3 rgb(textColor_.r, textColor_.g, textColor_.b);
    for (Sprite* s : letters_) {
        s->setColor(rgb);
        s->setOpacity(textColor_.a);
    }
}

Sprite* Label::getLetter(int index) {
    // The layout is brought up to date before the index is checked, so the range is that of the
    // current text and not of the letters about to be replaced.
    updateContent();
    if (index < 0 || index >= static_cast<int>(letters_.size())) return nullptr;
    return letters_[static_cast<size_t>(index)];
}

int Label::getStringLength() {
    updateContent();
    return static_cast<int>(letters_.size());
}

int Label::getLineCount() {
    updateContent();
    return lineCount_;
}

const Size& Label::getContentSize() {
    updateContent();
    return contentSize_;
}

void Label::visit(Renderer& renderer, const VisitContext& context) {
    // This comes before Node::visit because it removes and adds children, which must not happen
    // while the children are being walked.
    updateContent();
    Node::visit(renderer, context);
}

void Label::updateContent() {
    if (!contentDirty_) return;
    // Cleared before the work starts, so a getter called during the rebuild returns at once
    // instead of starting a second one.
    contentDirty_ = false;
    for (const RefPtr<Sprite>& s : letters_) {
        // Someone may have removed a letter or moved it to another node; only those still under
        // this label are taken out.
        if (s->getParent() == this) removeChild(s, true);
        keepUntilFrameEnd(s);  // an action callback on this very letter may be what changed the text
    }
    letters_.clear();
    if (!atlas_) return;

    float wrap = maxLineWidth_;
    // The narrower limit wins and 0 means no limit: a maximum of 200 with a box 150 wide wraps at
    // 150, a maximum of 100 with the same box at 100, and a maximum of 0 at 150.
    if (dimensions_.width > 0 && (wrap <= 0 || dimensions_.width < wrap)) wrap = dimensions_.width;
    TextLayoutOptions options;
    options.dimensions = dimensions_;
    options.wrapWidth = wrap;
    options.hAlign = hAlign_;
    options.vAlign = vAlign_;
    TextLayoutResult layout;
    // The text is decoded to code points first, so a letter that takes two bytes in UTF-8, such as
    // é, is one letter with one index.
    layoutText(decodeUtf8(text_), *atlas_, options, layout);
    atlas_->flush();

    letters_.reserve(layout.letters.size());
    const Color3 rgb(textColor_.r, textColor_.g, textColor_.b);
    for (const PlacedLetter& p : layout.letters) {
        Sprite* s;
        if (p.glyph->frame) {
            s = Sprite::createWithSpriteFrame(p.glyph->frame);
        } else {
            s = Sprite::create();  // space, newline: keeps the index, draws nothing
            if (s) {
                s->setContentSize(p.size);
                s->setVisible(false);
            }
        }
        if (!s) continue;
        s->setPosition(p.centre);
        // New letters take the stored text colour here, which is how a tint outlives a change of
        // text.
        s->setColor(rgb);
        s->setOpacity(textColor_.a);
        addChild(s);
        letters_.emplace_back(s);
    }
    lineCount_ = layout.lineCount;
    // Stores the size of the laid-out box in the node, which is what getContentSize returns after
    // its call to updateContent.
    Node::setContentSize(layout.boxSize);
}

}  // namespace zen
