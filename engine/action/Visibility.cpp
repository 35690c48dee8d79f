// Showing, hiding and blinking.
#include "engine/action/Visibility.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::tagged;

// Changes a node's visibility, by blinking over time or by switching it on or off at once.
// Blinking remembers the visibility found at start and puts it back both at the end and when
// stopped early.
Blink* Blink::create(float duration, int blinks) {
    auto* a = new Blink();
    a->initWithDuration(duration);
    // At least 1, as update divides by this count.
    a->blinks_ = std::max(1, blinks);
    return autoreleased(a);
}

Blink* Blink::clone() const {
    return tagged(Blink::create(duration_, blinks_), tag_);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Done before the base stop, while target_ is still at hand.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(blinks_);
    float m = std::fmod(t, slice);
    // Each slice is hidden first, then shown. With 2 blinks a slice is 0.5: hidden up to t = 0.25,
    // shown until 0.5, then the same again.
    target_->setVisible(m > slice / 2.0f);
}

Show* Show::create() {
    return autoreleased(new Show());
}

Show* Show::clone() const {
    return tagged(Show::create(), tag_);
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}

Hide* Hide::clone() const {
    return tagged(Hide::create(), tag_);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

}  // namespace zen
