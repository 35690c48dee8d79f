// Scaling to a scale or by factors.
#include "engine/action/Scale.h"

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::tagged;

// Scales a node per axis, either to given values or by factors. Both kinds share one update, which
// blends from the scale captured at start to the final scale; they differ in how startWithTarget
// works out that final scale. For the factor kind it depends on the node's scale at that moment.
ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const {
    return tagged(ScaleTo::create(duration_, endX_, endY_), tag_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    finalX_ = endX_;
    finalY_ = endY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // The final scale is set directly, free of rounding from the blend.
    if (t >= 1.0f) {
        target_->setScale(finalX_, finalY_);
        return;
    }
    target_->setScale(startX_ + (finalX_ - startX_) * t, startY_ + (finalY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const {
    return tagged(ScaleBy::create(duration_, endX_, endY_), tag_);
}

ScaleBy* ScaleBy::reverse() const {
    // A zero factor has no inverse, so there is no reverse; callers have to handle null, as
    // Sequence::reverse does.
    if (endX_ == 0.0f || endY_ == 0.0f) return nullptr;
    return ScaleBy::create(duration_, 1.0f / endX_, 1.0f / endY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The base call has captured the start scale and put the bare factors in the finals; these
    // lines replace them. Start 0.5 with factor 3 ends at 1.5.
    finalX_ = startX_ * endX_;
    finalY_ = startY_ * endY_;
}

}  // namespace zen
