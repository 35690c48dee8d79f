// Waiting.
#include "engine/action/Delay.h"

#include "engine/action/ActionSupport.h"

namespace zen {

using actions::tagged;

// A negative duration becomes 0 in initWithDuration(), so the delay is done on its first step.
DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const {
    return tagged(DelayTime::create(duration_), tag_);
}

}  // namespace zen
