// NodeTouchListener — the one-touch-at-a-time listener a node keeps for itself (buttons, menus).
#pragma once

#include <functional>

#include "engine/base/Ref.h"

namespace zen {

class EventListenerTouchOneByOne;
class Node;
class Touch;

/// A member of the node it serves: claims and swallows the touches `began` accepts, hears them
/// while registered (listen() when the node enters, stopListening() when it exits) and
/// unregisters itself when the node goes. The listener is made on the first listen().
class NodeTouchListener {
public:
    struct Handlers {
        std::function<bool(Touch*)> began;
        std::function<void(Touch*)> moved, ended, cancelled;
    };
    NodeTouchListener(Node& owner, Handlers handlers);
    ~NodeTouchListener();
    NodeTouchListener(const NodeTouchListener&) = delete;
    NodeTouchListener& operator=(const NodeTouchListener&) = delete;

    /// Registers at the owner's scene-graph priority (nothing without a dispatcher).
    void listen();
    void stopListening();
    /// The listener once made, else null.
    EventListenerTouchOneByOne* listener() const;

private:
    Node& owner_;
    Handlers handlers_;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

}  // namespace zen
