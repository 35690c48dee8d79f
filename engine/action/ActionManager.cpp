// ActionManager — running actions per target, stepped once per frame.
//
// Each target with actions is held by its entry, so an action can never outlive its node.
// While update() runs nothing is released or erased: stopped actions leave a null slot and emptied
// entries are only marked. What they held waits in the graveyard and goes after the pass, which
// lets an action remove itself, its target, its target's parent or the whole scene mid-step.
#include "engine/action/ActionManager.h"

#include <algorithm>
#include <memory>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace zen {

struct ActionManager::Entry {
    RefPtr<Node> target;                  // held while the entry lives
    std::vector<RefPtr<Action>> actions;  // null = stopped during an update
    bool paused = false;
    bool dead = false;
};

struct ActionManager::Impl {
    std::vector<std::unique_ptr<Entry>> order;         // targets in the order their first action arrived
    std::unordered_map<const Node*, Entry*> byTarget;  // observer: keys of the entries in `order`
    bool updating = false;
    size_t deadCount = 0;
    std::vector<RefPtr<Ref>> graveyard;  // let go once the update pass is over

    Entry* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }
    // Detaches an entry from the lookup; its target goes to `release`.
    void kill(Entry* e, std::vector<RefPtr<Ref>>& release) {
        if (e->dead) return;
        e->dead = true;
        ++deadCount;
        byTarget.erase(e->target.get());
        release.push_back(std::move(e->target));
    }
    // Keeps what a pass let go of until the pass is over.
    void bury(std::vector<RefPtr<Ref>>& release) {
        for (RefPtr<Ref>& r : release) graveyard.push_back(std::move(r));
    }
    void compactOrder() {
        if (deadCount == 0) return;
        order.erase(std::remove_if(order.begin(), order.end(), [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                    order.end());
        deadCount = 0;
    }
};

namespace {
// Lets go in order, with `objects` already empty: a destructor may call back in here.
void releaseAll(std::vector<RefPtr<Ref>>& objects) {
    std::vector<RefPtr<Ref>> list;
    list.swap(objects);
    for (RefPtr<Ref>& r : list) r.reset();
}
bool isRunning(const RefPtr<Action>& action) {
    return static_cast<bool>(action);
}
}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAll();
}

ActionManager::Impl& ActionManager::impl() {
    if (!impl_) impl_ = std::make_unique<Impl>();
    return *impl_;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        ZLOG_WARN("Action", "an action object runs on one target at a time; run a clone instead");
        return;
    }
    Impl& s = impl();
    Entry* e = s.find(target);
    if (!e) {
        auto entry = std::make_unique<Entry>();
        entry->target = target;
        entry->paused = paused;
        e = entry.get();
        s.byTarget[target] = e;
        s.order.push_back(std::move(entry));
    }
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!impl_ || !target) return;
    Impl& s = *impl_;
    Entry* e = s.find(target);
    if (!e) return;
    std::vector<RefPtr<Ref>> release;
    std::vector<Action*> stopped;
    for (RefPtr<Action>& a : e->actions) {
        if (!a) continue;
        stopped.push_back(a.get());
        release.push_back(std::move(a));  // leaves a null slot
    }
    // Keep the vector's size while updating: the update loop indexes into it.
    if (!s.updating) e->actions.clear();
    s.kill(e, release);
    for (Action* a : stopped) a->stop();
    if (s.updating) {
        s.bury(release);
    } else {
        s.compactOrder();
        releaseAll(release);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!impl_ || !action) return;
    Impl& s = *impl_;
    Entry* e = s.find(action->getTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    std::vector<RefPtr<Ref>> release;
    release.push_back(std::move(*it));  // leaves a null slot
    if (!s.updating) {
        e->actions.erase(it);
        if (e->actions.empty()) s.kill(e, release);
    }
    action->stop();
    if (s.updating) {
        s.bury(release);
    } else {
        s.compactOrder();
        releaseAll(release);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!impl_ || tag == Action::kInvalidTag) return;
    Entry* e = impl_->find(target);
    if (!e) return;
    for (const RefPtr<Action>& a : e->actions) {
        if (a && a->getTag() == tag) {
            removeAction(a.get());
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!impl_ || tag == Action::kInvalidTag) return nullptr;
    Entry* e = impl_->find(target);
    if (!e) return nullptr;
    for (const RefPtr<Action>& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!impl_) return 0;
    Entry* e = impl_->find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), isRunning));
}

void ActionManager::pauseTarget(Node* target) {
    if (!impl_) return;
    if (Entry* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!impl_) return;
    if (Entry* e = impl_->find(target)) e->paused = false;
}

size_t ActionManager::getTotalRunningActions() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (const auto& [target, e] : impl_->byTarget)
        n += static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), isRunning));
    return n;
}

void ActionManager::update(float dt) {
    if (!impl_) return;
    Impl& s = *impl_;
    if (s.updating) return;  // stepping is not re-entrant
    s.updating = true;

    // Targets and actions added during the pass start stepping next frame.
    const size_t targetCount = s.order.size();
    for (size_t i = 0; i < targetCount; ++i) {
        Entry* e = s.order[i].get();
        if (e->dead || e->paused) continue;
        const size_t actionCount = e->actions.size();
        for (size_t j = 0; j < actionCount && !e->dead && !e->paused; ++j) {
            Action* a = e->actions[j].get();
            if (!a) continue;
            a->step(dt);
            if (e->actions[j].get() == a && a->isDone()) {
                s.graveyard.push_back(std::move(e->actions[j]));  // leaves a null slot
                a->stop();
            }
        }
    }

    // Tidy up: drop stopped slots, retire emptied targets.
    for (auto& entry : s.order) {
        Entry* e = entry.get();
        if (e->dead) continue;
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->actions.empty()) s.kill(e, s.graveyard);
    }
    s.compactOrder();
    s.updating = false;
    // Last: releasing may destroy nodes and actions, whose destructors call back in here.
    releaseAll(s.graveyard);
}

void ActionManager::removeAll() {
    if (!impl_) return;
    Impl& s = *impl_;
    std::vector<RefPtr<Ref>> release;
    std::vector<Action*> stopped;
    for (auto& entry : s.order) {
        Entry* e = entry.get();
        if (e->dead) continue;
        for (RefPtr<Action>& a : e->actions) {
            if (!a) continue;
            stopped.push_back(a.get());
            release.push_back(std::move(a));  // leaves a null slot
        }
        s.kill(e, release);
    }
    if (!s.updating) {
        s.order.clear();
        s.deadCount = 0;
    }
    for (Action* a : stopped) a->stop();
    if (s.updating) {
        s.bury(release);
    } else {
        releaseAll(release);
    }
}

}  // namespace zen
