// Scene, Layer, Component — the roots of what the director runs, and per-frame node behaviours.
#pragma once

#include "engine/scene/Node.h"

namespace zen {

/// The visible size a screen built now lays itself out for, from the node's services (the default
/// design size, 2048 × 1536, while none are installed).
Size visibleSizeFor(const Node& node);

/// The root of a running graph. Content size = the visible size; anchor (0, 0).
class Scene : public Node {
public:
    static Scene* create();
    /// Whether Left/Right (and a pad's shoulders, stick and D-pad sides) hold the screen halves, as
    /// in play (on by default). Scenes made only of buttons turn it off: those keys then move the
    /// focus ring between the buttons.
    void setKeyboardSteering(bool on) { keyboardSteering_ = on; }
    bool isKeyboardSteering() const { return keyboardSteering_; }

    /// The colour of the whole frame before the scene draws: it shows on the bars around the
    /// visible area when the window's shape is outside the allowed range. Black by default.
    void setBarColor(const Color4F& color) { barColor_ = color; }
    const Color4F& getBarColor() const { return barColor_; }

protected:
    Scene();
    bool keyboardSteering_ = true;

private:
    Color4F barColor_{0, 0, 0, 1};
};

/// A full-screen node that game scenes derive from. Content size = the visible size; anchor (0, 0).
/// Subclasses do their construction in init(); create<T>() calls it and discards the layer on failure.
class Layer : public Node {
public:
    static Layer* create();
    /// Sets the content size to the visible size. Returns false when construction failed.
    virtual bool init();

    /// Makes a T, runs its init(), autoreleases it; null (and the object destroyed) when init fails.
    template <class T>
    static T* createLayer() {
        T* layer = new T();
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

protected:
    Layer();
};

/// Behaviour attached to a node: gets update(dt) every frame while its owner runs (after the
/// owner's actions, with the per-frame updates).
class Component : public Ref {
public:
    explicit Component(const std::string& name) : name_(name) {}
    const std::string& getName() const { return name_; }
    Node* getOwner() const { return owner_; }
    /// Called by Node::addComponent / removeComponent.
    void setOwner(Node* owner) { owner_ = owner; }
    virtual void onAdd() {}
    virtual void onRemove() {}
    virtual void update(float dt) { (void)dt; }

private:
    std::string name_;
    Node* owner_ = nullptr;
};

}  // namespace zen
