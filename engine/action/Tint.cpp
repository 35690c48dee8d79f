// Colour changes.
#include "engine/action/Tint.h"

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::lerpByte;
using actions::tagged;

// Blends a node's colour from the one captured at start to a fixed colour. startWithTarget must
// run before update, which interpolates red, green and blue separately by the same t.
TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->to_ = Color3(r, g, b);
    return autoreleased(a);
}

TintTo* TintTo::clone() const {
    return tagged(TintTo::create(duration_, to_.r, to_.g, to_.b), tag_);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        // Sets the exact end colour, independent of how lerpByte rounds.
        target_->setColor(to_);
        return;
    }
    target_->setColor(Color3(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

}  // namespace zen
