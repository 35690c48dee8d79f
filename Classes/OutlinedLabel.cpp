// OutlinedLabel — see OutlinedLabel.h.
#include "OutlinedLabel.h"

#include <cmath>

using namespace zen;

// Builds a label and up to eight recoloured copies of it, then draws the copies shifted around the
// label's position and the label itself last, on top. The copies are held in copies_ rather than
// added as children. Every visit of a visible label writes its current string, size and transform
// into them before drawing.
OutlinedLabel* OutlinedLabel::create(const std::string& text, const std::string& fontFile, float fontSize, float rim,
                                     Color4 rimColor, const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    RefPtr<OutlinedLabel> label = adoptRef(new OutlinedLabel());
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, h, v)) return nullptr;
    label->rim_ = rim;
    // Eight copies around the text make an even rim.
    for (int i = 0; i < 8; ++i) {
        Label* copy = Label::createWithTTF(text, fontFile, fontSize, dimensions, h, v);
        if (!copy) break;
        copy->setTextColor(rimColor);
        label->copies_.emplace_back(copy);
    }
    return autoreleased(label);
}

void OutlinedLabel::visit(Renderer& renderer, const VisitContext& context) {
    if (isVisible()) {
        for (size_t i = 0; i < copies_.size(); ++i) {
            Label* copy = copies_[i].get();
            const float angle = static_cast<float>(i) * 3.14159265f / 4;
            // Steps of 45 degrees: i = 2 gives a quarter turn, so a rim_ of 5 at scale 1 nudges by
            // about (0, 5). Multiplying by the scale keeps the rim in proportion to the text.
            const Vec2 nudge(rim_ * std::cos(angle) * getScaleX(), rim_ * std::sin(angle) * getScaleY());
            copy->setString(getString());
            copy->setFontSize(getFontSize());
            copy->setAnchorPoint(getAnchorPoint());
            copy->setScaleX(getScaleX());
            copy->setScaleY(getScaleY());
            copy->setRotation(getRotation());
            copy->setOpacity(getOpacity());
            copy->setPosition(getPosition() + nudge);
            copy->visit(renderer, context);
        }
    }
    Label::visit(renderer, context);
}
