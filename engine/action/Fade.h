// Opacity changes.
#pragma once

#include "engine/action/ActionBase.h"

namespace zen {

// Blends a node's opacity between the value captured at start and a chosen end value; the
// subclasses add no state, only a preset end and a reverse.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // from_ is overwritten at each start, so its initial value never shows.
    uint8_t to_ = 255, from_ = 255;
};

/// Fades to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

/// Fades to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

}  // namespace zen
