// Node — scene-graph element: hierarchy, transform, life cycle, and the bridges to the engine's
// scheduler, action manager and event dispatcher (the node's EngineServices).
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Program.h"
#include "engine/scene/EngineServices.h"
#include "engine/scene/Scene.h"

namespace zen {

namespace {

// Null until services are installed, so the callers in this file test the result before using it.
// The same holds for the two helpers below.
Scheduler* scheduler(const Node* node) {
    EngineServices* services = node->getServices();
    return services ? services->getScheduler() : nullptr;
}
ActionManager* actions(const Node* node) {
    EngineServices* services = node->getServices();
    return services ? services->getActionManager() : nullptr;
}
EventDispatcher* dispatcher(const Node* node) {
    return node->getEventDispatcher();
}

// Insertion counter shared by all nodes: breaks ties between siblings of equal z.
unsigned nextOrderOfArrival = 0;

// Strict ordering for std::sort: lower z first, then earlier arrival. With z 0 / arrival 7, z 0 /
// arrival 9 and z -1 / arrival 12, the order is 12, 7, 9. std::sort is not stable, so the arrival
// number is what keeps equal z in insertion order. The numbers are passed in because a free
// function cannot read the protected field.
bool drawsBefore(const Node* a, const Node* b, unsigned arrivalA, unsigned arrivalB) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return arrivalA < arrivalB;
}

// Adding 127 before the division rounds to nearest: 128 × 127 = 16256, plus 127 is 16383, over 255
// gives 64, where plain division would give 63. A factor of 255 leaves the other value unchanged.
uint8_t multiplyOpacity(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>((static_cast<unsigned>(own) * parent + 127u) / 255u);
}

}  // namespace

Node* Node::create() {
    return autoreleased(new Node());
}

Node::Node() : services_(EngineServices::installed()) {}

// Const but writes the mutable services_ when it is still null. Once set, the pointer is kept,
// even if other services are installed later.
EngineServices* Node::getServices() const {
    // A node made before any services were installed takes the first ones it meets.
    if (!services_) services_ = EngineServices::installed();
    return services_;
}

EventDispatcher* Node::getEventDispatcher() const {
    EngineServices* services = getServices();
    return services ? services->getEventDispatcher() : nullptr;
}

// Unregisters from the services first, because the frame update registered with the scheduler
// captures a raw pointer to this node. Children get neither onExit nor cleanup here; they are only
// unlinked and released.
Node::~Node() {
    // Nothing of ours may be called after this point.
    if (Scheduler* s = scheduler(this)) s->unscheduleAllForTarget(this);
    if (ActionManager* a = actions(this)) a->removeAllActionsFromTarget(this);
    if (EventDispatcher* d = dispatcher(this)) d->removeEventListenersForTarget(this);
    // Swapped into a local so that children_ is already empty while child destructors run. parent_
    // is cleared before each release, since a child with another owner lives on and must not point
    // at a dead parent.
    std::vector<RefPtr<Node>> children;
    children.swap(children_);
    for (RefPtr<Node>& child : children) {
        child->parent_ = nullptr;
        child.reset();
    }
    std::vector<RefPtr<Component>> components;
    components.swap(components_);
    for (RefPtr<Component>& c : components) {
        // onRemove runs while the owner is still set, so the component can still reach its node
        // there.
        c->onRemove();
        c->setOwner(nullptr);
        c.reset();
    }
}

// --- ordering --------------------------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    // Only marks the parent's list; sorting waits for the next getChildren or visit, so many z
    // changes cost one sort. The arrival number stays, so a node that returns to its old z also
    // regains its old place among equals.
    if (parent_) parent_->childrenDirty_ = true;
}

// The reference is to the live list: adding or removing children while iterating over it
// invalidates the iteration. Take a copy when callbacks may do so.
const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    childrenDirty_ = false;
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        return drawsBefore(a.get(), b.get(), a->orderOfArrival_, b->orderOfArrival_);
    });
}

// --- transform -------------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    // The setters in this section only store the value and mark the cached matrix;
    // getNodeToParentTransform rebuilds it on the next request.
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// Returns the cached matrix unless a setter marked it. A subclass that changes a transform field
// directly must call markTransformDirty, or the old matrix stays in use.
const AffineTransform& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return toParent_;
    transformDirty_ = false;
    // translate(position) · rotate(clockwise) · scale · translate(-anchor in points)
    float cosR = 1, sinR = 0;
    if (rotation_ != 0) {
        double r = static_cast<double>(rotation_) * 3.14159265358979323846 / 180.0;
        cosR = static_cast<float>(std::cos(r));
        sinR = static_cast<float>(std::sin(r));
    }
    AffineTransform t;
    // A point maps to x' = a·x + c·y + tx and y' = b·x + d·y + ty. At 90 degrees and scale 1, (1,
    // 0) becomes (0, -1), which is clockwise with y pointing up.
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    // Picks the translation that lands the anchor exactly on the position. Position (100, 50),
    // size 40 × 20, anchor (0.5, 0.5) and scale 2 give an anchor of (20, 10) points and a
    // translation of (60, 30); the anchor then maps to (60 + 40, 30 + 20) = (100, 50).
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    toParent_ = t;
    return toParent_;
}

// Multiplies up the parent chain instead of reading worldTransform_, which dates from the last
// visit, so changes made since then are included.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Covers the node's own content size only; children that reach outside it are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- colour ----------------------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // Pushes the result through the subtree at once, so getDisplayedOpacity is current before the
    // next visit. A node without a parent counts as being under full opacity.
    updateDisplayedOpacity(parent_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = multiplyOpacity(opacity_, parentOpacity);
    for (const RefPtr<Node>& child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3& color) {
    // Unlike opacity, colour is not passed on to the children.
    color_ = color;
}

// --- hierarchy -------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child)
        insertChild(child, child->localZ_);
    else
        ZLOG_ERROR("Node", "addChild with a null child");
}

void Node::addChild(Node* child, int localZ) {
    if (child)
        insertChild(child, localZ);
    else
        ZLOG_ERROR("Node", "addChild with a null child");
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!child) {
        ZLOG_ERROR("Node", "addChild with a null child");
        return;
    }
    // Set before insertion so that the child's onEnter already sees the tag. It also stays set
    // when insertChild refuses the child.
    child->setTag(tag);
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!child) {
        ZLOG_ERROR("Node", "addChild with a null child");
        return;
    }
    child->setName(name);
    insertChild(child, localZ);
}

// Common end of the addChild overloads. A refused child is logged and both nodes' links stay as
// they were.
void Node::insertChild(Node* child, int localZ) {
    if (child->parent_) {
        ZLOG_ERROR("Node", "addChild: node '%s' already has a parent", child->name_.c_str());
        return;
    }
    // Starts at this node, so adding a node to itself is caught as well as adding an ancestor. A
    // loop in the parent chain would make the upward walks, such as getScene, run forever.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            ZLOG_ERROR("Node", "addChild: a node cannot be added below itself");
            return;
        }
    }
    child->parent_ = this;
    child->localZ_ = localZ;
    child->orderOfArrival_ = ++nextOrderOfArrival;
    // In a sorted list the last child has the highest z, so comparing with it is enough. Appending
    // z 0 after z 5 needs a sort; appending z 5 after z 5 does not, as the newer arrival belongs
    // last anyway.
    if (!children_.empty() && children_.back()->localZ_ > localZ) childrenDirty_ = true;
    children_.emplace_back(child);
    child->updateDisplayedOpacity(displayedOpacity_);
    // Comes last so that onEnter finds the parent, list entry and opacity in place. If this node
    // is not running, the child enters later, together with it.
    if (running_) child->onEnter();
}

// Searches in draw order, so among duplicates the lowest z wins, then the earliest added.
Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

// onExit and cleanup run while the child is still attached, so they can still reach the parent.
// Without cleanup, actions and schedules stay paused and resume when the node is added to a
// running parent again.
void Node::detachChild(Node* child, bool doCleanup) {
    RefPtr<Node> keep(child);  // callbacks below may drop other owners
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    // The callbacks may already have removed it.
    auto it = std::find(children_.begin(), children_.end(), child);
    // The lookup is done after the callbacks because they may change children_, which would
    // invalidate an earlier iterator.
    if (it == children_.end() || child->parent_ != this) return;
    children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    std::vector<RefPtr<Node>> children;
    // Emptying the member first means that callbacks cannot disturb this loop, and a child they
    // add goes into the fresh list and stays.
    children.swap(children_);
    childrenDirty_ = false;
    for (RefPtr<Node>& child : children) {
        if (child->running_) child->onExit();
        if (doCleanup) child->cleanup();
        child->parent_ = nullptr;
        child.reset();
    }
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, in which case this node is destroyed before the call
    // returns. A caller that goes on using it must hold its own reference.
    if (parent_) parent_->removeChild(this, cleanup);
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Null when the topmost node is not a Scene, as in a detached subtree.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- life cycle ------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before anything else, so that whatever an onEnter override or a child starts from here
    // on is registered unpaused. Overrides need to call this version, or the node and its children
    // never become running.
    running_ = true;
    // Registers again after a cleanup dropped the frame update while components remained, or when
    // no services existed earlier.
    if (!updateRegistered_) refreshFrameUpdate();
    if (Scheduler* s = scheduler(this)) s->resumeTarget(this);
    if (ActionManager* a = actions(this)) a->resumeTarget(this);
    // A copy: an onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> children(children_);
    // The check skips children that an earlier onEnter removed, and those already entered through
    // insertChild.
    for (auto& child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

// Pauses without removing anything, so onEnter can resume where things stopped. This node goes
// first, then its children.
void Node::onExit() {
    running_ = false;
    if (Scheduler* s = scheduler(this)) s->pauseTarget(this);
    if (ActionManager* a = actions(this)) a->pauseTarget(this);
    std::vector<RefPtr<Node>> children(children_);
    for (auto& child : children)
        if (child->parent_ == this && child->running_) child->onExit();
}

// Also drops the event listeners of the whole subtree. Hierarchy and running state are left alone.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (EventDispatcher* d = dispatcher(this)) d->removeEventListenersForTarget(this);
    std::vector<RefPtr<Node>> children(children_);
    for (auto& child : children) child->cleanup();
}

// --- actions ---------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        ZLOG_ERROR("Node", "runAction with a null action");
        return nullptr;
    }
    // The last argument starts the action paused when the node is not running; onEnter resumes it.
    if (ActionManager* a = actions(this)) a->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* a = actions(this)) a->removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* a = actions(this)) a->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    ActionManager* a = actions(this);
    return a ? a->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    ActionManager* a = actions(this);
    return a ? a->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ------------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    refreshFrameUpdate();
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    refreshFrameUpdate();
}

void Node::update(float) {}

// One scheduler entry serves both update() and the components. It is added when the first need
// appears and removed when the last one goes; repeated calls change nothing. Without services the
// flags stay untouched, so onEnter can try again.
void Node::refreshFrameUpdate() {
    Scheduler* s = scheduler(this);
    if (!s) return;
    bool wanted = updateScheduled_ || !components_.empty();
    if (wanted && !updateRegistered_) {
        s->scheduleUpdate(
            this, [this](float dt) { runFrameUpdate(dt); }, !running_);
        updateRegistered_ = true;
    } else if (!wanted && updateRegistered_) {
        s->unscheduleUpdate(this);
        updateRegistered_ = false;
    }
}

void Node::runFrameUpdate(float dt) {
    if (updateScheduled_) update(dt);
    // Checked after update(), which may itself have removed the last component.
    if (components_.empty()) return;
    // A copy: a component may remove itself or others.
    std::vector<RefPtr<Component>> components(components_);
    // removeComponent clears the owner, so a component removed earlier in this loop is skipped.
    // One added during the loop gets its first update on the next frame.
    for (auto& c : components)
        if (c->getOwner() == this) c->update(dt);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    if (Scheduler* s = scheduler(this)) s->schedule(this, key, std::move(callback), interval, repeat, delay, !running_);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = scheduler(this)) s->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* s = scheduler(this);
    return s && s->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    // This also drops the frame update, so both flags must be cleared with it; a leftover
    // updateRegistered_ would keep refreshFrameUpdate from ever registering again. update(dt)
    // itself resumes only after a new scheduleUpdate.
    if (Scheduler* s = scheduler(this)) s->unscheduleAllForTarget(this);
    // Components start again if the node enters a running scene later.
    updateScheduled_ = false;
    updateRegistered_ = false;
}

// --- components ------------------------------------------------------------------------------------

void Node::addComponent(Component* component) {
    if (!component) {
        ZLOG_ERROR("Node", "addComponent with a null component");
        return;
    }
    if (component->getOwner()) {
        ZLOG_ERROR("Node", "component '%s' already has an owner", component->getName().c_str());
        return;
    }
    components_.emplace_back(component);
    // The component is listed and owned before onAdd, so it can use its node and be found by name
    // there.
    component->setOwner(this);
    component->onAdd();
    refreshFrameUpdate();
}

Component* Node::getComponent(const std::string& name) const {
    for (const RefPtr<Component>& c : components_)
        if (c->getName() == name) return c.get();
    return nullptr;
}

void Node::removeComponent(const std::string& name) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const RefPtr<Component>& c) { return c->getName() == name; });
    if (it == components_.end()) return;
    // Holds the component through onRemove, after it has left the list. The refresh at the end
    // drops the scheduler entry if this was the last component and update() is not scheduled.
    RefPtr<Component> c = std::move(*it);
    components_.erase(it);
    c->onRemove();
    c->setOwner(nullptr);
    c.reset();
    refreshFrameUpdate();
}

// --- drawing ---------------------------------------------------------------------------------------

void Node::setProgramState(ProgramState* state) {
    programState_ = state;
}

void Node::visit(Renderer& renderer, const VisitContext& context) {
    // Skips the whole subtree, so the last world transforms and cascaded opacities below stay as
    // they were.
    if (!visible_) return;
    // Must be read before the next line, because getNodeToParentTransform clears the flag.
    bool dirty = transformDirty_ || context.parentTransformDirty;
    worldTransform_ = context.parentToWorld * getNodeToParentTransform();
    displayedOpacity_ = multiplyOpacity(opacity_, context.parentOpacity);
    if (children_.empty()) {  // most nodes of a busy scene are leaves
        draw(renderer, worldTransform_);
        return;
    }
    sortChildrenIfNeeded();

    VisitContext childContext;
    childContext.parentToWorld = worldTransform_;
    childContext.parentOpacity = displayedOpacity_;
    childContext.parentTransformDirty = dirty;

    size_t i = 0;
    const size_t n = children_.size();
    // Relies on the sort above to stop at the first child with z 0 or more. With z of -2, -1, 0
    // and 3, the first two are drawn, then this node, then the other two. The count is read once,
    // so children must not be added or removed during a visit.
    for (; i < n && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, childContext);
    draw(renderer, worldTransform_);
    for (; i < n; ++i) children_[i]->visit(renderer, childContext);
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace zen
