// ActionManager — owns running actions per target and steps them once per frame.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/action/ActionBase.h"

namespace zen {

class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts `action` on `target` (both held while it runs). A paused target's actions wait.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    /// Total running actions of all targets.
    size_t getTotalRunningActions() const;
    /// Steps every unpaused action by dt and drops the finished ones. Actions may add, stop or
    /// remove actions (and nodes) while being stepped.
    void update(float dt);
    /// Drops every action of every target.
    void removeAll();

private:
    struct Entry;
    struct Impl;
    std::unique_ptr<Impl> impl_;  // made on first use
    Impl& impl();
    const Impl* implOrNull() const { return impl_.get(); }
};

}  // namespace zen
