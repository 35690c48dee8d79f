// Node — the scene-graph element: transform, hierarchy, actions, schedules, components and drawing.
//
// A child's position is in its parent's content coordinates (origin at the parent's lower-left
// corner); the node's anchor point (fractions of its content size) sits at that position; scale and
// rotation (degrees, clockwise positive) turn around the anchor. A parent owns its children; a
// child only observes its parent. Actions and schedules of a node run only while the
// node is part of the running scene ("running"); they wait, paused, until it enters.
#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen {

class Action;
class Component;
class EngineServices;
class EventDispatcher;
class ProgramState;
class Renderer;
class Scene;

/// Flags passed down while visiting: whether a parent's transform changed this frame.
struct VisitContext {
    AffineTransform parentToWorld;
    uint8_t parentOpacity = 255;
    bool parentTransformDirty = false;
};

class Node : public Ref {
public:
    /// An empty node: anchor (0, 0), content size zero.
    static Node* create();
    ~Node() override;

    // --- identity --------------------------------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    /// Integer tag; -1 when none.
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// Free pointer for the game (a sprite's body, a body's sprite). Not owned.
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

    // --- ordering and visibility -----------------------------------------------------------
    int getLocalZOrder() const { return localZ_; }
    /// Changes the order among siblings (re-sorts the parent's children lazily).
    void setLocalZOrder(int z);
    /// Global draw depth: commands are drawn by global z first (default 0), then in visit order.
    float getGlobalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }

    // --- transform -------------------------------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    /// Anchor as fractions of the content size.
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(const Vec2& anchor);
    /// Anchor in points (anchor × content size).
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);
    /// getScale() returns the x scale (asserts nothing when x and y differ).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    /// Rotation in degrees, clockwise positive.
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees);

    // --- colour ----------------------------------------------------------------------------
    /// Own opacity, 0 to 255. What is drawn is multiplied by the parents' displayed opacity.
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity);
    /// Own opacity × the parents' (cascaded every visit).
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    const Color3& getColor() const { return color_; }
    virtual void setColor(const Color3& color);

    // --- hierarchy -------------------------------------------------------------------------
    /// Adds a child at the child's current local z. A node has at most one parent.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZ);
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    Node* getParent() const { return parent_; }
    /// Children sorted by local z, then insertion order.
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    /// First child with that name / tag, or null. Direct children only.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    /// Removes a child; with cleanup its (and its descendants') actions and schedules stop.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    /// Removes this node from its parent; a node without a parent is left alone.
    void removeFromParent(bool cleanup = true);
    /// The scene this node belongs to, or null.
    Scene* getScene() const;
    /// The scheduler, action manager and event dispatcher (and frame state) this node uses: those
    /// installed when it was made. Null only while none are installed.
    EngineServices* getServices() const;
    /// The services' event dispatcher (listeners of this node go there); null without services.
    EventDispatcher* getEventDispatcher() const;

    // --- geometry --------------------------------------------------------------------------
    /// This node's rectangle (origin 0,0, content size) in its parent's space.
    Rect getBoundingBox() const;
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // --- life cycle ------------------------------------------------------------------------
    /// True while the node is part of the running scene.
    bool isRunning() const { return running_; }
    /// Called when the node (or an ancestor) joins the running scene; resumes its actions/schedules.
    virtual void onEnter();
    /// Called when it leaves; pauses its actions/schedules.
    virtual void onExit();
    /// Stops this node's and all descendants' actions and schedules.
    virtual void cleanup();

    // --- actions (wall clock, once per frame) ----------------------------------------------
    /// Runs the action on this node (retains it) and returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    /// The first running action with that tag, or null.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling ------------------------------------------------------------------------
    /// Calls update(dt) every frame from now on (per-frame updates run after actions).
    void scheduleUpdate();
    void unscheduleUpdate();
    /// The per-frame update; does nothing by default.
    virtual void update(float dt);
    /// Registers a timer under `key`: fires every `interval` seconds (0 = every frame, except the
    /// first tick after registration, which only starts it), `repeat` extra times after the first
    /// (kRepeatForever for endless), after an initial `delay`. Registering a key again replaces it.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    /// Member-function form; the member pointer is the key.
    template <class T>
    void schedule(void (T::*member)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, member](float dt) { (self->*member)(dt); }, memberKey(member), interval, repeat, delay);
    }
    /// Calls a member once after `delay` seconds.
    template <class T>
    void scheduleOnce(void (T::*member)(float), float delay) {
        T* self = static_cast<T*>(this);
        schedule([self, member](float dt) { (self->*member)(dt); }, memberKey(member), 0, 0, delay);
    }
    void unschedule(const std::string& key);
    template <class T>
    void unschedule(void (T::*member)(float)) {
        unschedule(memberKey(member));
    }
    bool isScheduled(const std::string& key) const;
    template <class T>
    bool isScheduled(void (T::*member)(float)) const {
        return isScheduled(memberKey(member));
    }
    /// Removes every timer and the per-frame update of this node.
    void unscheduleAllCallbacks();
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    // --- components ------------------------------------------------------------------------
    /// Attaches a component (the node owns it); it gets update(dt) every frame while the node runs.
    void addComponent(Component* component);
    Component* getComponent(const std::string& name) const;
    void removeComponent(const std::string& name);
    const std::vector<RefPtr<Component>>& getComponents() const { return components_; }

    // --- drawing ---------------------------------------------------------------------------
    /// Shader state used by nodes that draw (sprites); null means the default program.
    ProgramState* getProgramState() const { return programState_; }
    void setProgramState(ProgramState* state);
    /// Visits the subtree: updates transforms and opacity, then draws children below z 0, itself,
    /// and the rest, in order.
    virtual void visit(Renderer& renderer, const VisitContext& context);
    /// Queues this node's own drawing; nothing for a plain node.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);
    /// Transform of the last visit (node to world).
    const AffineTransform& getLastWorldTransform() const { return worldTransform_; }

    /// Key used for member-function timers.
    template <class T>
    static std::string memberKey(void (T::*member)(float)) {
        std::string key(reinterpret_cast<const char*>(&member), sizeof(member));
        return std::string(typeid(T).name()) + "#" + key;
    }

protected:
    Node();
    /// Hook for subclasses when the transform-relevant fields change.
    void markTransformDirty() { transformDirty_ = true; }
    /// Re-sorts children if a z changed since the last sort.
    void sortChildrenIfNeeded() const;
    void updateDisplayedOpacity(uint8_t parentOpacity);

    std::string name_;
    int tag_ = -1;
    void* userData_ = nullptr;
    int localZ_ = 0;
    float globalZ_ = 0;
    bool visible_ = true;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3 color_;
    Node* parent_ = nullptr;  // observer: the parent owns this node
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    unsigned orderOfArrival_ = 0;
    std::vector<RefPtr<Component>> components_;
    RefPtr<ProgramState> programState_;
    bool running_ = false;
    mutable bool transformDirty_ = true;
    mutable AffineTransform toParent_;
    AffineTransform worldTransform_;

private:
    void insertChild(Node* child, int localZ);
    void detachChild(Node* child, bool cleanup);
    /// Keeps one scheduler update registered while update() or components need it.
    void refreshFrameUpdate();
    void runFrameUpdate(float dt);
    bool updateScheduled_ = false;                // scheduleUpdate() asked for update(dt)
    bool updateRegistered_ = false;               // the scheduler holds our frame update
    mutable EngineServices* services_ = nullptr;  // not owned: the engine outlives its nodes
};

}  // namespace zen
