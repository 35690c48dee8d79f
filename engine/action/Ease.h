// Easing — wrappers that reshape an interval action's progress curve.
#pragma once

#include "engine/action/ActionBase.h"

namespace zen {

/// Base of the easing wrappers: runs the inner action with t passed through ease().
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }
    /// The curve: 0 → 0, 1 → 1.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* inner);
    RefPtr<ActionInterval> inner_;
};

#define ZEN_DECLARE_EASE(Name)                      \
    class Name : public ActionEase {                \
    public:                                         \
        static Name* create(ActionInterval* inner); \
        Name* clone() const override;               \
        ActionEase* reverse() const override;       \
        float ease(float t) const override;         \
    };

ZEN_DECLARE_EASE(EaseSineIn)
ZEN_DECLARE_EASE(EaseSineOut)
ZEN_DECLARE_EASE(EaseSineInOut)
ZEN_DECLARE_EASE(EaseExponentialIn)
ZEN_DECLARE_EASE(EaseExponentialOut)
ZEN_DECLARE_EASE(EaseExponentialInOut)
ZEN_DECLARE_EASE(EaseBounceOut)
#undef ZEN_DECLARE_EASE

/// Elastic overshoot at the end; period 0.3 by default.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* inner, float period = 0.3f);
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;

private:
    float period_ = 0.3f;
};

}  // namespace zen
