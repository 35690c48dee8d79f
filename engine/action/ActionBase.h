// Action — timed changes of a node, stepped once per displayed frame with wall-clock dt.
//
// An action is a template until it runs: runAction() starts it on a target; an action object runs
// on one target at a time, so running the same motion on several nodes takes clones. Durations are
// seconds. Interval actions call update(t) with t from 0 to 1; the last step always reaches t = 1
// exactly, so end states are exact.
#pragma once

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen {

class Node;

/// Slack in seconds under which an interval counts as complete: absorbs the float drift of summed
/// frame times, so a 0.5 s delay at 60 fps ends in frame 30, not 31.
constexpr float kActionTimeEpsilon = 1e-5f;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /// A copy that has not started.
    virtual Action* clone() const = 0;
    /// The opposite motion where one makes sense (move by, rotate by, sequence...); else null.
    virtual Action* reverse() const { return nullptr; }
    /// Called when the action starts on a target.
    virtual void startWithTarget(Node* target);
    /// Called when it ends or is stopped.
    virtual void stop();
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Sets the progress, 0 to 1.
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return target_; }
    /// The node it was first started on (kept after stop, unlike the target).
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;          // observer: the action manager holds the target while it runs
    Node* originalTarget_ = nullptr;  // observer: may outlive the node; compare only
    int tag_ = kInvalidTag;
};

/// An action with a known duration.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0;
};

/// Runs over its duration; update(t) with eased or linear t.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    bool initWithDuration(float d);
    float elapsed_ = 0;
};

/// Happens at once (duration 0): the first step calls update(1).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool done_ = false;
};

}  // namespace zen
