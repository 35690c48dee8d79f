// Running an action a number of times or for ever.
//
// Like the other composites, these check after each run of the inner action that they still have
// a target: the inner action may have stopped them.
#include "engine/action/Repeat.h"

#include <algorithm>

#include "engine/action/ActionSupport.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::clamp01;
using actions::tagged;

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ZLOG_ERROR("Action", "Repeat::create with a null action");
        return nullptr;
    }
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    r->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(r);
}

Repeat* Repeat::clone() const {
    return tagged(Repeat::create(inner_->clone(), times_), tag_);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float d = inner_->getDuration();
    const float time = t >= 1.0f ? duration_ : t * duration_;
    while (target_ && total_ < times_) {
        if (!innerRunning_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
        }
        const float cycleEnd = d * static_cast<float>(total_ + 1);
        const bool reached = t >= 1.0f || d <= 0 || time >= cycleEnd - kActionTimeEpsilon;
        if (!reached) {
            inner_->update(clamp01((time - d * static_cast<float>(total_)) / d));
            return;
        }
        inner_->update(1.0f);
        if (!target_) return;
        innerRunning_ = false;
        inner_->stop();
        ++total_;
    }
}

bool Repeat::isDone() const {
    return total_ >= times_ || ActionInterval::isDone();
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        ZLOG_ERROR("Action", "RepeatForever::create with a null action");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->inner_ = action;
    return autoreleased(r);
}

RepeatForever* RepeatForever::clone() const {
    return tagged(RepeatForever::create(inner_->clone()), tag_);
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // Carry the time past the end into the next round so the motion keeps its pace; a long frame
    // may finish several rounds. The new round starts at once (its leading calls run in this
    // frame). Zero-length rounds run once per frame.
    for (int rounds = 0; target_ && inner_->isDone() && rounds < 1000; ++rounds) {
        float over = std::max(0.0f, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0) return;
        inner_->step(over);
    }
}

}  // namespace zen
