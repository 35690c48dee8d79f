// EventDispatcher — touch and key delivery in scene-graph order: the listener whose node is drawn
// last (highest global z, then latest in visit order) hears first. The order is taken from the
// running scene at each dispatch, so nodes outside it never hear anything.
//
// Handlers may add or remove listeners, remove nodes or replace the scene while an event is being
// delivered: delivery works on a held snapshot and skips listeners removed meanwhile.
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/EngineServices.h"
#include "engine/scene/Scene.h"

namespace zen {

// The creator's reference goes to the autorelease pool, so the listener lasts beyond the next
// drain only if something retains it first, as registering it does.
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return autoreleased(new EventListenerTouchAllAtOnce());
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne());
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard());
}

namespace {

// The scene the installed services run (null without services).
Scene* runningScene() {
    const EngineServices* services = EngineServices::installed();
    return services ? services->getRunningScene() : nullptr;
}

// Sort key for listenersInPriorityOrder(): globalZ is compared first and visitIndex breaks ties,
// with the larger value heard first in both.
struct DrawRank {
    float globalZ = 0;
    long visitIndex = 0;
};

// Visit order of the renderer: children below local z 0, the node itself, then the other children.
void rankNodes(Node* node, long& counter, std::unordered_map<const Node*, DrawRank>& ranks) {
    // The split relies on children being ordered by local z, since the first loop stops at the
    // first child that is not negative. With children at z -1, 0 and 2, the first child gets index
    // 0, the node 1, and the others 2 and 3, so the z 2 child hears first.
    const std::vector<RefPtr<Node>>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) rankNodes(children[i], counter, ranks);
    ranks[node] = DrawRank{node->getGlobalZOrder(), counter++};
    for (; i < children.size(); ++i) rankNodes(children[i], counter, ranks);
}

void collectSubtree(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (Node* child : node->getChildren()) collectSubtree(child, out);
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ZLOG_ERROR("EventDispatcher", "a listener needs both a listener and a node");
        return;
    }
    // A listener stores a single node, so it can be registered only once. Testing before setNode()
    // leaves the first binding intact when a second add is refused.
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
        ZLOG_ERROR("EventDispatcher", "listener added twice; the second add is ignored");
        return;
    }
    listener->setNode(node);
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    RefPtr<EventListener> removed = std::move(*it);  // goes last, once nothing refers to it
    listeners_.erase(it);
    // Claims hold plain pointers, so they must go together with the registration; a claim left
    // behind would make a later move or end follow a destroyed listener.
    claims_.erase(
        std::remove_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.listener == listener; }),
        claims_.end());
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<Node*> targets;
    if (recursive)
        collectSubtree(node, targets);
    else
        targets.push_back(node);
    // Matches are gathered first because removeEventListener() erases from listeners_, which would
    // invalidate a loop still walking it.
    std::vector<EventListener*> doomed;
    for (const RefPtr<EventListener>& l : listeners_)
        if (std::find(targets.begin(), targets.end(), l->getNode()) != targets.end()) doomed.push_back(l.get());
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;  // each goes as it is removed, as when removed one by one
    for (const RefPtr<EventListener>& l : listeners_) all.push_back(l.get());
    for (EventListener* l : all) removeEventListener(l);
}

// Asked right before a handler runs, because an earlier handler may have changed the answer. The
// caller must hold the listener, as it is read before the lookup. Registration is tested before
// the node is touched: removal does not clear the node pointer, so a removed listener's node may
// be gone.
bool EventDispatcher::isLive(EventListener* listener) const {
    if (!listener->isEnabled()) return false;
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) return false;
    return listener->getNode() && listener->getNode()->isRunning();
}

std::vector<EventListener*> EventDispatcher::listenersInPriorityOrder() const {
    std::vector<EventListener*> ordered;
    Scene* scene = runningScene();
    if (!scene) return ordered;
    std::unordered_map<const Node*, DrawRank> ranks;
    long counter = 0;
    rankNodes(scene, counter, ranks);
    for (const RefPtr<EventListener>& l : listeners_)
        if (l->getNode() && ranks.count(l->getNode()) && l->getNode()->isRunning()) ordered.push_back(l.get());
    // Listeners on the same node compare equal, and the stable sort keeps them in registration
    // order. Nodes with (globalZ, visitIndex) of (0, 5), (0, 9) and (1, 2) come out as (1, 2), (0,
    // 9), (0, 5).
    std::stable_sort(ordered.begin(), ordered.end(), [&](EventListener* a, EventListener* b) {
        const DrawRank& ra = ranks[a->getNode()];
        const DrawRank& rb = ranks[b->getNode()];
        if (ra.globalZ != rb.globalZ) return ra.globalZ > rb.globalZ;
        return ra.visitIndex > rb.visitIndex;
    });
    return ordered;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& given) {
    // The filter erases the touches it takes, so it works on a copy and the caller's list stays as
    // it was.
    std::vector<Touch*> touches = given;
    if (filter_ && !touches.empty()) filter_->filterTouches(phase, touches);
    if (touches.empty()) return;
    // The order is worked out once for the whole call. Holding references keeps a listener removed
    // by a handler valid until the loops finish, and one added meanwhile waits for the next
    // dispatch.
    std::vector<RefPtr<EventListener>> snapshot;
    for (EventListener* l : listenersInPriorityOrder()) snapshot.emplace_back(l);
    std::vector<RefPtr<Touch>> held(touches.begin(), touches.end());  // handlers may drop theirs

    std::vector<Touch*> unswallowed;
    for (Touch* touch : touches) {
        bool swallowed = false;
        if (phase == TouchPhase::Began) {
            // A touch id that begins again starts afresh.
            claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                         [&](const Claim& c) { return c.touchId == touch->getID(); }),
                          claims_.end());
            for (const RefPtr<EventListener>& ref : snapshot) {
                if (ref->getKind() != EventListener::Kind::TouchOneByOne || !isLive(ref.get())) continue;
                auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
                // Without swallowing, the loop goes on after a claim, so several listeners can
                // claim one touch and each then gets its moves and end. A listener with no
                // onTouchBegan claims nothing and hears nothing later.
                if (l->onTouchBegan && l->onTouchBegan(touch)) {
                    // The handler may have removed or disabled its own listener; recording a claim
                    // then could leave a pointer nothing clears. The swallow setting below still
                    // applies.
                    if (isLive(l)) claims_.push_back({touch->getID(), l});
                    if (l->isSwallowTouches()) {
                        swallowed = true;
                        break;
                    }
                }
            }
        } else {
            // Handlers can change claims_ by removing listeners, so the claimers are copied out
            // and held before any is called.
            std::vector<RefPtr<EventListener>> claimers;
            for (const Claim& c : claims_)
                if (c.touchId == touch->getID()) claimers.emplace_back(c.listener);
            // The claims end before the handlers run, so they are cleared even for claimers that
            // are no longer live.
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
                claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                             [&](const Claim& c) { return c.touchId == touch->getID(); }),
                              claims_.end());
            }
            for (const RefPtr<EventListener>& ref : claimers) {
                // Only one-by-one listeners are ever put in claims_, so the cast needs no kind
                // check.
                auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
                // Set before the liveness test: a claimer that is disabled or whose node has
                // stopped running still keeps the touch from the all-at-once listeners.
                if (l->isSwallowTouches()) swallowed = true;
                if (!isLive(l)) continue;
                if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(touch);
                if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(touch);
                if (phase == TouchPhase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(touch);
            }
        }
        if (!swallowed) unswallowed.push_back(touch);
    }
    if (unswallowed.empty()) return;

    // Each listener gets a single call with the touches left over: if one of three was swallowed,
    // the handler receives two.
    for (const RefPtr<EventListener>& ref : snapshot) {
        if (ref->getKind() != EventListener::Kind::TouchAllAtOnce || !isLive(ref.get())) continue;
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(ref.get());
        const EventListenerTouchAllAtOnce::Handler* handler = nullptr;
        switch (phase) {
            case TouchPhase::Began:
                handler = &l->onTouchesBegan;
                break;
            case TouchPhase::Moved:
                handler = &l->onTouchesMoved;
                break;
            case TouchPhase::Ended:
                handler = &l->onTouchesEnded;
                break;
            case TouchPhase::Cancelled:
                handler = &l->onTouchesCancelled;
                break;
        }
        if (*handler) {
            EventListenerTouchAllAtOnce::Handler fn = *handler;  // the handler may replace itself
            fn(unswallowed);
        }
    }
}

// Keys have no claims or swallowing: unless the filter takes the event, each live keyboard
// listener with a matching handler gets it, topmost first.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (filter_ && filter_->filterKey(code, pressed)) return;
    std::vector<RefPtr<EventListener>> snapshot;
    for (EventListener* l : listenersInPriorityOrder()) snapshot.emplace_back(l);
    for (const RefPtr<EventListener>& ref : snapshot) {
        if (ref->getKind() != EventListener::Kind::Keyboard || !isLive(ref.get())) continue;
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        // Copied so that a handler may replace or clear itself while running.
        std::function<void(KeyCode)> fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(code);
    }
}

}  // namespace zen
