// ParallaxNode — children that move by their own ratio of the node's movement.
#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace zen {

/// Keeps each child at offset + ratio × the parallax node's own position, as seen from the
/// parallax node's parent (recomputed whenever the node moves, so positions read between two
/// visits are current): ratio (1, 1) moves a child with the node, ratio (0, 0) pins it. Children
/// added without a ratio are left alone.
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();
    void addChild(Node* child, int localZ, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    void setPosition(const Vec2& p) override;
    using Node::setPosition;
    void visit(Renderer& renderer, const VisitContext& context) override;

protected:
    ParallaxNode() = default;
    struct Entry {
        Node* child;  // observer: one of this node's children
        Vec2 ratio, offset;
    };
    std::vector<Entry> entries_;
    /// Positions children for the current own position (also done in visit).
    void updateChildren();
    Vec2 lastPosition_{-1e30f, -1e30f};
};

}  // namespace zen
