// Moves: by and to a point, in hops, or placed at once.
#include "engine/action/Move.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::tagged;

// Moves a node in a straight line or in hops, by an offset or to a point, or places it at once.
// Starting an action captures the node's position, and each update then computes the next position
// from that start, the offset and t. The timed moves also remember the position they last set, so
// outside movement can be told apart from their own. The variants with a fixed end point derive
// their offset only at start, once the starting position is known.
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const {
    return tagged(MoveBy::create(duration_, delta_), tag_);
}

MoveBy* MoveBy::reverse() const {
    // The reversed move starts from wherever the node is then, not from this move's end.
    return MoveBy::create(duration_, -delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ must equal the current position here, or the first update would take the
    // difference for outside movement.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since our last step (another move, the game) shifts our path too,
    // so several moves on one node add up.
    Vec2 current = target_->getPosition();
    // Example: start 0, delta 100, last set to 50, and something else pushed the node to 60. The
    // start becomes 10, so t = 0.6 gives 70 rather than 60.
    start_ += current - previous_;
    Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

MoveTo* MoveTo::clone() const {
    return tagged(MoveTo::create(duration_, end_), tag_);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the base call first, which fills start_.
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        // Sets the end point itself, so outside shifts picked up on the way don't displace the
        // landing. previous_ is kept in step with the node.
        target_->setPosition(end_);
        previous_ = end_;
        return;
    }
    MoveBy::update(t);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    // Zero jumps would give no arc at all and a negative count would turn the arcs over, so at
    // least one is used.
    a->jumps_ = std::max(1, jumps);
    return autoreleased(a);
}

JumpBy* JumpBy::clone() const {
    return tagged(JumpBy::create(duration_, delta_, height_, jumps_), tag_);
}

JumpBy* JumpBy::reverse() const {
    return JumpBy::create(duration_, -delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Progress within the current hop: with 2 jumps, t = 0.75 gives 1.5, so 0.5, the middle of the
    // second hop.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // 4f(1 - f) is 0 at both ends of a hop and 1 in its middle, so height_ is the peak above the
    // straight path. At t = 1 frac is 0 and only delta_.y remains.
    float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 next = start_ + Vec2(delta_.x * t, y);
    target_->setPosition(next);
    previous_ = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(1, jumps);
    return autoreleased(a);
}

JumpTo* JumpTo::clone() const {
    return tagged(JumpTo::create(duration_, end_, height_, jumps_), tag_);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // As in MoveTo, the offset depends on the start_ that the base call has just captured.
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setPosition(end_);
        previous_ = end_;
        return;
    }
    JumpBy::update(t);
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}

Place* Place::clone() const {
    return tagged(Place::create(position_), tag_);
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

}  // namespace zen
