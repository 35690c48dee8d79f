// ParallaxNode — children placed by their ratio of the node's own movement.
#include "engine/scene/ParallaxNode.h"

#include <algorithm>

namespace zen {

ParallaxNode* ParallaxNode::create() {
    return autoreleased(new ParallaxNode());
}

namespace {
inline Vec2 parallaxPosition(const Vec2& own, const Vec2& ratio, const Vec2& offset) {
    // Child positions are local to this node, which has already moved by `own`.
    return Vec2(offset.x + own.x * ratio.x - own.x, offset.y + own.y * ratio.y - own.y);
}
}  // namespace

void ParallaxNode::addChild(Node* child, int localZ, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    Node::addChild(child, localZ);
    if (child->getParent() != this) return;
    entries_.push_back(Entry{child, ratio, offset});
    child->setPosition(parallaxPosition(position_, ratio, offset));
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [child](const Entry& e) { return e.child == child; }),
        entries_.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildren(bool cleanup) {
    entries_.clear();
    Node::removeAllChildren(cleanup);
}

void ParallaxNode::setPosition(const Vec2& p) {
    const Vec2 old = position_;
    Node::setPosition(p);
    // Actions move the node between visits, and game code reads its children's places right away.
    // A child with ratio 1 on an axis keeps its place on that axis (the node carries it), so a move
    // along such axes only needs the children touched when some ratio there differs from 1.
    bool affected = false;
    for (const Entry& e : entries_) {
        if ((p.x != old.x && e.ratio.x != 1) || (p.y != old.y && e.ratio.y != 1)) {
            affected = true;
            break;
        }
    }
    if (affected || lastPosition_ != old)
        updateChildren();
    else
        lastPosition_ = position_;
}

void ParallaxNode::updateChildren() {
    for (const Entry& e : entries_) e.child->setPosition(parallaxPosition(position_, e.ratio, e.offset));
    lastPosition_ = position_;
}

void ParallaxNode::visit(Renderer& renderer, const VisitContext& context) {
    if (position_ != lastPosition_) updateChildren();
    Node::visit(renderer, context);
}

}  // namespace zen
