// NodeTouchListener — a node's own swallowing touch listener (see NodeTouchListener.h).
#include "engine/scene/NodeTouchListener.h"

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace zen {

NodeTouchListener::NodeTouchListener(Node& owner, Handlers handlers) : owner_(owner), handlers_(std::move(handlers)) {}

// Unregisters through owner_, which is held by reference, so the owner must still be able to
// answer getEventDispatcher() when this runs.
NodeTouchListener::~NodeTouchListener() {
    stopListening();
}

void NodeTouchListener::listen() {
    EventDispatcher* d = owner_.getEventDispatcher();
    if (!d) return;
    // Made once and reused by later calls, so the handlers are handed over only the first time.
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = handlers_.began;
        listener_->onTouchMoved = handlers_.moved;
        listener_->onTouchEnded = handlers_.ended;
        listener_->onTouchCancelled = handlers_.cancelled;
    }
    d->addEventListenerWithSceneGraphPriority(listener_, &owner_);
}

void NodeTouchListener::stopListening() {
    if (!listener_) return;
    // listener_ stays set after removal, so the next listen() registers the same object again.
    if (EventDispatcher* d = owner_.getEventDispatcher()) d->removeEventListener(listener_);
}

EventListenerTouchOneByOne* NodeTouchListener::listener() const {
    return listener_.get();
}

}  // namespace zen
