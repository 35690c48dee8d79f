// Component — behaviour attached to a node, stepped every frame while the node runs.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace zen {

class Node;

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
    Node* owner_ = nullptr;  // observer: the owner holds its components
};

}  // namespace zen
