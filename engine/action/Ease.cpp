// Easing — curves that reshape an interval action's progress. Every curve maps 0 to 0 and 1 to 1
// exactly (the end points are pinned, not computed), so eased actions keep exact end states.
#include "engine/action/Ease.h"

#include <cmath>

#include "engine/base/Log.h"

namespace zen {

namespace {

// Four parabola arcs that meet at height 1, with dips to 0.75, 0.9375 and 0.984375 between them.
// For t = 0.5 the second arc applies: t becomes about -0.0455 and the result is about 0.766.
float bounceOut(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

bool nullInner(ActionInterval* inner) {
    if (inner) return false;
    ZLOG_ERROR("Action", "easing created with a null action");
    return true;
}

}  // namespace

// `inner` must not be null; the create() functions check it first. The duration is copied here, so
// changing the inner action's duration later does not change this one's.
bool ActionEase::initWithAction(ActionInterval* inner) {
    inner_ = inner;
    initWithDuration(inner->getDuration());
    return true;
}

// The inner action is started but not stepped: this wrapper keeps the time and drives it through
// update().
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // target_ is null once stopped, so a second stop() does not reach the inner action again.
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Pinned because some curves miss the ends: EaseExponentialIn computes 2^-10, about 0.001, at
    // t = 0.
    float e = t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : ease(t));
    inner_->update(e);
}

// clone() copies the inner action too, since one action object cannot run on two targets at a
// time.
#define ZEN_EASE_COMMON(Name)                    \
    Name* Name::create(ActionInterval* inner) {  \
        if (nullInner(inner)) return nullptr;    \
        auto* e = new Name();                    \
        e->initWithAction(inner);                \
        return autoreleased(e);                  \
    }                                            \
    Name* Name::clone() const {                  \
        Name* c = Name::create(inner_->clone()); \
        if (c) c->setTag(tag_);                  \
        return c;                                \
    }

// An ease-in played backwards follows the ease-out curve, so the mirrored curve wraps the reversed
// inner action. The result is null when the inner action has no reverse.
#define ZEN_EASE_REVERSE(Name, Reversed)                                    \
    ActionEase* Name::reverse() const {                                     \
        ActionInterval* r = inner_->reverse();                              \
        return r ? static_cast<ActionEase*>(Reversed::create(r)) : nullptr; \
    }

ZEN_EASE_COMMON(EaseSineIn)
ZEN_EASE_REVERSE(EaseSineIn, EaseSineOut)
float EaseSineIn::ease(float t) const {
    return 1.0f - std::cos(t * kPi / 2.0f);
}

ZEN_EASE_COMMON(EaseSineOut)
ZEN_EASE_REVERSE(EaseSineOut, EaseSineIn)
float EaseSineOut::ease(float t) const {
    return std::sin(t * kPi / 2.0f);
}

ZEN_EASE_COMMON(EaseSineInOut)
ZEN_EASE_REVERSE(EaseSineInOut, EaseSineInOut)
float EaseSineInOut::ease(float t) const {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

ZEN_EASE_COMMON(EaseExponentialIn)
ZEN_EASE_REVERSE(EaseExponentialIn, EaseExponentialOut)
float EaseExponentialIn::ease(float t) const {
    return std::pow(2.0f, 10.0f * (t - 1.0f));
}

ZEN_EASE_COMMON(EaseExponentialOut)
ZEN_EASE_REVERSE(EaseExponentialOut, EaseExponentialIn)
float EaseExponentialOut::ease(float t) const {
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

ZEN_EASE_COMMON(EaseExponentialInOut)
ZEN_EASE_REVERSE(EaseExponentialInOut, EaseExponentialInOut)
float EaseExponentialInOut::ease(float t) const {
    // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (2.0f * t - 1.0f)));
}

// Bounce and elastic have no "in" counterpart here; they do not reverse.
ZEN_EASE_COMMON(EaseBounceOut)
ActionEase* EaseBounceOut::reverse() const {
    return nullptr;
}
float EaseBounceOut::ease(float t) const {
    return bounceOut(t);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period) {
    if (nullInner(inner)) return nullptr;
    auto* e = new EaseElasticOut();
    e->initWithAction(inner);
    // A period of 0 or less falls back to 0.3, since ease() divides by it.
    e->period_ = period > 0 ? period : 0.3f;
    return autoreleased(e);
}

EaseElasticOut* EaseElasticOut::clone() const {
    EaseElasticOut* c = EaseElasticOut::create(inner_->clone(), period_);
    if (c) c->setTag(tag_);
    return c;
}

ActionEase* EaseElasticOut::reverse() const {
    return nullptr;
}

float EaseElasticOut::ease(float t) const {
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0. With period
    // 0.3, t = 0.15 gives about 1.35, well past the end state before it settles.
    float s = period_ / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / period_) + 1.0f;
}

#undef ZEN_EASE_COMMON
#undef ZEN_EASE_REVERSE

}  // namespace zen
