// Actions one after another (Sequence) or at the same time (Spawn).
//
// Composites call their children's update() directly and stop as soon as they notice they were
// stopped from inside a child (a RemoveSelf, or a call that removed the target): after a child runs
// they check that they still have a target before going on.
#include "engine/action/Sequence.h"

#include <algorithm>

#include "engine/action/ActionSupport.h"
#include "engine/action/Delay.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::clamp01;
using actions::tagged;

// Builds composite actions that drive their children from their own progress. Each update turns t
// into seconds, works out each running child's local progress, and stops a child once its end is
// reached. A sequence starts a child only when its turn comes, while a spawn starts them all
// together. Both keep flags for which children are running, so that each started child is stopped
// once, whether it finishes or the composite is stopped early.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ZLOG_ERROR("Action", "Sequence::create with a null action");
            return nullptr;
        }
    }
    auto* s = new Sequence();
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        s->actions_.emplace_back(a);
        total += a->getDuration();
        // Durations 1, 0 and 2 give the ends 1, 1 and 3.
        s->ends_.push_back(total);
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& a : actions_) copies.push_back(a->clone());
    return tagged(Sequence::create(copies), tag_);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One child without a reverse makes the whole sequence irreversible.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Index -1 marked as done means nothing has started; the first update then moves on to child
    // 0.
    current_ = -1;
    currentDone_ = true;
}

void Sequence::stop() {
    int n = static_cast<int>(actions_.size());
    if (current_ >= 0 && current_ < n && !currentDone_) {
        // Marked before the call, so a nested stop() coming from the child doesn't stop it a
        // second time.
        currentDone_ = true;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const float time = t >= 1.0f ? duration_ : t * duration_;
    const int n = static_cast<int>(actions_.size());
    while (target_) {
        if (currentDone_) {
            // Also the way out for an empty sequence.
            if (current_ + 1 >= n) return;
            ++current_;
            currentDone_ = false;
            // Started only now, so the child captures the state its predecessors left on the node.
            actions_[current_]->startWithTarget(target_);
        }
        FiniteTimeAction* child = actions_[current_];
        const float end = ends_[current_];
        const float d = child->getDuration();
        // At t = 1 every remaining child counts as reached, so a long frame still runs each of
        // them to its end, in order.
        const bool reached = t >= 1.0f || time >= end - kActionTimeEpsilon;
        float local = 1.0f;
        // end - d is the child's start time. With durations 1, 0 and 2 and time 1.5, the first two
        // finish in this pass and the third gets (1.5 - 1) / 2 = 0.25.
        if (!reached && d > 0) local = clamp01((time - (end - d)) / d);
        child->update(local);
        if (!target_) return;  // the child stopped us (removed the target, ...)
        // The child is still under way; the next update resumes with it.
        if (!reached) return;
        currentDone_ = true;
        child->stop();
    }
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ZLOG_ERROR("Action", "Spawn::create with a null action");
            return nullptr;
        }
    }
    auto* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        s->actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    // All count as finished until started, so stop() before a start touches no child.
    s->finished_.assign(actions.size(), true);
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& a : actions_) copies.push_back(a->clone());
    return tagged(Spawn::create(copies), tag_);
}

Spawn* Spawn::reverse() const {
    // A shorter part ends together with the whole, so its reverse starts late.
    std::vector<FiniteTimeAction*> reversed;
    for (const RefPtr<FiniteTimeAction>& a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        float gap = duration_ - a->getDuration();
        // In a spawn of length 3, a part of length 1 reverses into a wait of 2 followed by the
        // reversed part. Gaps within the epsilon get no delay.
        if (gap > kActionTimeEpsilon) r = Sequence::create({DelayTime::create(gap), r});
        reversed.push_back(r);
    }
    return Spawn::create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // target_ is checked each round, since starting a child may stop the spawn.
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        // Cleared before the start, so a stop() from inside it also stops this child.
        finished_[i] = false;
        actions_[i]->startWithTarget(target_);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            // Set first, so a nested stop() skips this child.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float time = t >= 1.0f ? duration_ : t * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        // A finished child has had its final update and must not run again.
        if (finished_[i]) continue;
        FiniteTimeAction* child = actions_[i];
        const float d = child->getDuration();
        const bool reached = t >= 1.0f || time >= d - kActionTimeEpsilon;
        // The duration check keeps a zero-length child out of the division.
        child->update(reached || d <= 0 ? 1.0f : clamp01(time / d));
        if (!target_) return;
        if (reached) {
            finished_[i] = true;
            child->stop();
        }
    }
}

}  // namespace zen
