// Rotations in degrees, clockwise positive.
#include "engine/action/Rotate.h"

#include <cmath>

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::tagged;

// Turns a node by a signed angle, or to an angle by the shorter way. Both capture the rotation at
// start and write start plus a share of the difference on each update, so rotation set by others
// in between is overwritten, unlike with the moves.
RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = deltaDegrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const {
    return tagged(RotateBy::create(duration_, delta_), tag_);
}

RotateBy* RotateBy::reverse() const {
    return RotateBy::create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const {
    return tagged(RotateTo::create(duration_, end_), tag_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod keeps the sign and leaves less than a full turn; the next two lines bring that into
    // -180 to 180. From 10 to 350 gives 340, then -20; from 350 to 10 gives -340, then 20. A half
    // turn keeps its sign.
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The end angle itself rather than start + delta, which may differ by whole turns.
    target_->setRotation(t >= 1.0f ? end_ : start_ + delta_ * t);
}

}  // namespace zen
