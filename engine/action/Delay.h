// Waiting.
#pragma once

#include "engine/action/ActionBase.h"

namespace zen {

/// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    // Waiting has no direction, so a reversed sequence can keep its delays by taking a copy.
    DelayTime* reverse() const override { return clone(); }
    void update(float) override {}
};

}  // namespace zen
