// Event listeners and the dispatcher. Listeners are registered at a node's scene-graph priority:
// the node drawn on top hears first. A listener is dropped when its node is destroyed or cleaned up,
// and is silent while its node is not running.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace zen {

class Node;

class EventListener : public Ref {
public:
    enum class Kind { TouchAllAtOnce, TouchOneByOne, Keyboard };
    Kind getKind() const { return kind_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    Node* getNode() const { return node_; }
    void setNode(Node* node) { node_ = node; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
    bool enabled_ = true;
    Node* node_ = nullptr;  // observer: the dispatcher drops the listener when the node goes
};

/// Every touch phase with all touches of that phase at once.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    using Handler = std::function<void(const std::vector<Touch*>&)>;
    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

/// One touch at a time: began returns true to claim the touch; a claimed touch's moves and end
/// go only to the claimer. With swallowing, a claimed touch is not offered to lower listeners.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved, onTouchEnded, onTouchCancelled;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode)> onKeyPressed, onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Sees input ahead of every listener (a modal overlay drawn over the scene).
class InputFilter {
public:
    virtual ~InputFilter() = default;
    /// Removes from `touches` the ones it takes; those reach no listener.
    virtual void filterTouches(TouchPhase phase, std::vector<Touch*>& touches) = 0;
    /// True takes the key event from the listeners.
    virtual bool filterKey(KeyCode code, bool pressed) = 0;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Registers (and holds) a listener bound to a node.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    /// Drops every listener of the node (and, with recursive, of its descendants).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t getListenerCount() const { return listeners_.size(); }

    /// Delivers a touch phase. Touches are owned by the caller (the input router).
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(KeyCode code, bool pressed);
    /// The filter asked first for every touch and key (not owned); null removes it.
    void setInputFilter(InputFilter* filter) { filter_ = filter; }
    InputFilter* getInputFilter() const { return filter_; }

private:
    std::vector<EventListener*> listenersInPriorityOrder() const;
    /// Still registered, enabled, and its node running.
    bool isLive(EventListener* listener) const;
    std::vector<RefPtr<EventListener>> listeners_;
    struct Claim {
        int touchId;
        EventListener* listener;  // observer: claims go with their listener
    };
    std::vector<Claim> claims_;
    InputFilter* filter_ = nullptr;
};

}  // namespace zen
