// Opacity changes.
#include "engine/action/Fade.h"

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::lerpByte;
using actions::tagged;

// Fades a node's opacity from the value it has at start to a fixed end value. startWithTarget
// captures the starting opacity, so it has to run before update, which blends from it on each
// call. FadeIn and FadeOut preset the end value to 255 or 0 and inherit the rest.
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const {
    return tagged(FadeTo::create(duration_, to_), tag_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // At the end the exact target value is set, whatever rounding lerpByte does.
    if (target_) target_->setOpacity(t >= 1.0f ? to_ : lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->to_ = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const {
    return tagged(FadeIn::create(duration_), tag_);
}

// The result fades to 0, not back to the opacity this fade began with.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const {
    return tagged(FadeOut::create(duration_), tag_);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

}  // namespace zen
