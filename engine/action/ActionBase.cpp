// Action — the base of every action, and its finite, interval and instant kinds.
//
// Interval actions accumulate the frame dt and call update(t) with t = elapsed / duration; once
// the elapsed time is within kActionTimeEpsilon of the duration, t is exactly 1.
#include "engine/action/ActionBase.h"

#include <algorithm>

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::clamp01;

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.0f, d);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += std::max(0.0f, dt);
    float t = 1.0f;
    if (elapsed_ < duration_ - kActionTimeEpsilon) t = clamp01(elapsed_ / duration_);
    update(t);
}

bool ActionInterval::isDone() const {
    return elapsed_ >= duration_ - kActionTimeEpsilon;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

}  // namespace zen
