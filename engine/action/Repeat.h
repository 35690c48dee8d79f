// Running an action a number of times or for ever.
#pragma once

#include "engine/action/ActionBase.h"

namespace zen {

/// Runs an action `times` times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

protected:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1, total_ = 0;
    bool innerRunning_ = false;
};

/// Runs an interval action again and again; never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    RefPtr<ActionInterval> inner_;
};

}  // namespace zen
