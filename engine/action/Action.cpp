// Actions — the code of every kind declared in the headers of engine/action/ (one section each).
//
// One source file on purpose: the composites (sequence, repeat, easing) step their inner actions
// through virtual calls, and compiled together with all the kinds those calls cost less (about 4%
// fewer instructions per action pass in bench_actions than with a source file per kind).
//
// Interval actions accumulate the frame dt and call update(t) with t = elapsed / duration; once
// the elapsed time is within kActionTimeEpsilon of the duration, t is exactly 1. Composites call
// their children's update() directly and stop as soon as they notice they were stopped from
// inside a child (a RemoveSelf, or a call that removed the target): after a child runs they check
// that they still have a target before going on.
#include "engine/action/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen {

namespace {

float clamp01(float t) {
    return std::min(1.0f, std::max(0.0f, t));
}

// Interpolates in float so that a falling value such as 200 to 50 does not wrap, then clamps and
// rounds to the nearest byte. From 0 to 255 at t = 0.5 gives 127.5, which becomes 128.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

/// A clone keeps its original's tag.
template <class T>
T* tagged(T* action, int tag) {
    // Null passes through untouched, so a clone() whose create() refused its arguments returns
    // null instead of crashing here.
    if (action) action->setTag(tag);
    return action;
}

}  // namespace

// --- ActionBase.h: Action — the base of every action, and its finite, interval and instant kinds ---

void Action::startWithTarget(Node* target) {
    // A non-null target_ means the action is running; updates and composites test it. stop()
    // clears only target_, so originalTarget_ still names the node afterwards.
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

bool ActionInterval::initWithDuration(float d) {
    // Negative durations become 0, which step() treats as finished on its first call.
    duration_ = std::max(0.0f, d);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Resetting the clock lets the same object run again. Sequence, Spawn and Repeat drive their
    // children through update(), so a child's own elapsed_ does not advance there.
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    // A negative dt counts as 0, so the clock never runs backwards.
    elapsed_ += std::max(0.0f, dt);
    float t = 1.0f;
    // The division is reached only when elapsed_ is below the duration, so a zero duration skips
    // it and goes straight to t = 1.
    if (elapsed_ < duration_ - kActionTimeEpsilon) t = clamp01(elapsed_ / duration_);
    update(t);
}

bool ActionInterval::isDone() const {
    return elapsed_ >= duration_ - kActionTimeEpsilon;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update(), because update() may run game code that stops or releases this action.
    // Nothing here touches the action once update() returns.
    done_ = true;
    update(1.0f);
}

// --- Move.h: Moves: by and to a point, in hops, or placed at once ------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const {
    return tagged(MoveBy::create(duration_, delta_), tag_);
}

// Returns a new action with the opposite offset. Unlike clone(), the reverse() methods do not
// carry the tag over.
MoveBy* MoveBy::reverse() const {
    return MoveBy::create(duration_, -delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ must start equal to the node's position, otherwise the first update() would take
    // the difference for an outside move and shift the path.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since our last step (another move, the game) shifts our path too,
    // so several moves on one node add up.
    Vec2 current = target_->getPosition();
    // With delta (100, 0), t = 0.25 puts the node at 25. If something else pushes it to 35, start_
    // becomes 10 and t = 0.5 gives 60, so the push is kept.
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
    // The offset is worked out at each start, not in create(), because it depends on where the
    // node stands then. The base call must come first, since it sets start_.
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    // The last step lands exactly on end_, whatever rounding or outside moves have done to start_
    // along the way.
    if (t >= 1.0f) {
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
    // At least one hop, so a count of 0 or less still gives an arc.
    a->jumps_ = std::max(1, jumps);
    return autoreleased(a);
}

JumpBy* JumpBy::clone() const {
    return tagged(JumpBy::create(duration_, delta_, height_, jumps_), tag_);
}

JumpBy* JumpBy::reverse() const {
    // Only the offset is negated. The height keeps its sign, so the hops go the same way on the
    // return path.
    return JumpBy::create(duration_, -delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // frac is the progress within the current hop, from 0 up to 1. With 2 jumps, t = 0.25 gives
    // frac 0.5, the top of the first hop.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The parabola 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in the middle, so the
    // peak is exactly height_ above the straight path. At t = 1 frac is 0 and only delta_.y
    // remains.
    float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    Vec2 current = target_->getPosition();
    // Takes in outside moves as MoveBy::update() does, so a jump and a move on one node add up.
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
    // Replaces the offset with the one from the node's present position; JumpBy::startWithTarget()
    // has just stored that position in start_.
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

// --- Rotate.h: Rotations in degrees, clockwise positive ----------------------------------------

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = deltaDegrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const {
    return tagged(RotateBy::create(duration_, delta_), tag_);
}

RotateBy* RotateBy::reverse() const {
    return RotateBy::create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // Computed from the starting angle each time, so rotation set by other code during the run is
    // overwritten. Moves differ here, as they add such changes up.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const {
    return tagged(RotateTo::create(duration_, end_), tag_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which the lines below
    // turn into +20, so the node turns 20 degrees forward. fmod first drops whole turns, so a
    // single correction is enough.
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The end angle itself rather than start + delta, which may differ by whole turns.
    target_->setRotation(t >= 1.0f ? end_ : start_ + delta_ * t);
}

// --- Scale.h: Scaling to a scale or by factors -------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const {
    return tagged(ScaleTo::create(duration_, endX_, endY_), tag_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The goal is kept apart from endX_ and endY_ because ScaleBy reuses those two as factors and
    // overwrites only the final values.
    finalX_ = endX_;
    finalY_ = endY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScale(finalX_, finalY_);
        return;
    }
    target_->setScale(startX_ + (finalX_ - startX_) * t, startY_ + (finalY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const {
    return tagged(ScaleBy::create(duration_, endX_, endY_), tag_);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so there is no reverse. Sequence, Spawn and Repeat pass this
    // null on as their own result.
    if (endX_ == 0.0f || endY_ == 0.0f) return nullptr;
    return ScaleBy::create(duration_, 1.0f / endX_, 1.0f / endY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Runs after the base call, which sets startX_ and startY_. The factors stay unchanged, so
    // each restart multiplies again: a factor of 2 repeated from scale 1 ends at 2, then at 4.
    finalX_ = startX_ * endX_;
    finalY_ = startY_ * endY_;
}

// --- Tint.h: Colour changes --------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->to_ = Color3(r, g, b);
    return autoreleased(a);
}

TintTo* TintTo::clone() const {
    return tagged(TintTo::create(duration_, to_.r, to_.g, to_.b), tag_);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The starting colour is read at start, so the tint begins from whatever the node shows then.
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setColor(to_);
        return;
    }
    target_->setColor(Color3(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

// --- Fade.h: Opacity changes -------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const {
    return tagged(FadeTo::create(duration_, to_), tag_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // At the end the exact target opacity is set; before that it is blended from the opacity found
    // at start, so a FadeIn does not jump to 0 first.
    if (target_) target_->setOpacity(t >= 1.0f ? to_ : lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->to_ = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const {
    return tagged(FadeIn::create(duration_), tag_);
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const {
    return tagged(FadeOut::create(duration_), tag_);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// --- Visibility.h: Showing, hiding and blinking ------------------------------------------------

Blink* Blink::create(float duration, int blinks) {
    auto* a = new Blink();
    a->initWithDuration(duration);
    // At least 1, because update() divides by this count.
    a->blinks_ = std::max(1, blinks);
    return autoreleased(a);
}

Blink* Blink::clone() const {
    return tagged(Blink::create(duration_, blinks_), tag_);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Remembered because blinking overwrites it. A node that was hidden at the start is hidden
    // again at the end.
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Must come before the base stop(), which clears target_. It also covers a blink cut short
    // during a hidden phase.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink is one slice, hidden in its first half and visible in its second. With 2 blinks
    // the slice is 0.5, so t = 0.1 hides the node and t = 0.3 shows it.
    float slice = 1.0f / static_cast<float>(blinks_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.0f);
}

Show* Show::create() {
    return autoreleased(new Show());
}

Show* Show::clone() const {
    return tagged(Show::create(), tag_);
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}

Hide* Hide::clone() const {
    return tagged(Hide::create(), tag_);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

// --- Call.h: Calls into game code, and a node removing itself ----------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

CallFunc* CallFunc::clone() const {
    return tagged(CallFunc::create(fn_), tag_);
}

void CallFunc::update(float) {
    // Only the function is checked, so this call does not need a target, unlike CallFuncN.
    if (!fn_) return;
    // Hold ourselves: the call may stop this action and drop every other owner.
    RefPtr<CallFunc> self(this);
    auto fn = fn_;  // the call may also replace fn_
    fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

CallFuncN* CallFuncN::clone() const {
    return tagged(CallFuncN::create(fn_), tag_);
}

void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    RefPtr<CallFuncN> self(this);
    // Holds the node as well as the action, so the callback can remove the node from the scene and
    // still use its argument until it returns.
    RefPtr<Node> node(target_);
    auto fn = fn_;
    fn(node.get());
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}

RemoveSelf* RemoveSelf::clone() const {
    return tagged(RemoveSelf::create(), tag_);
}

void RemoveSelf::update(float) {
    // Removing the node may stop this action and the composite around it, so target_ cannot be
    // relied on after this call.
    if (target_) target_->removeFromParent(true);
}

// --- Delay.h: Waiting --------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const {
    return tagged(DelayTime::create(duration_), tag_);
}

// --- Sequence.h: Actions one after another (Sequence) or at the same time (Spawn) --------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    // The whole list is checked before anything is allocated, so a null entry leaves no half-built
    // sequence behind.
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ZLOG_ERROR("Action", "Sequence::create with a null action");
            return nullptr;
        }
    }
    auto* s = new Sequence();
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        s->actions_.emplace_back(a);
        total += a->getDuration();
        // ends_ holds running totals: durations 1 and 2 give ends 1 and 3. update() finds a
        // child's start as its end minus its duration.
        s->ends_.push_back(total);
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& a : actions_) copies.push_back(a->clone());
    return tagged(Sequence::create(copies), tag_);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One part that cannot be reversed makes the whole sequence irreversible.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here. With current_ at -1 and marked done, the first update() moves on
    // to child 0 and starts it.
    current_ = -1;
    currentDone_ = true;
}

void Sequence::stop() {
    int n = static_cast<int>(actions_.size());
    if (current_ >= 0 && current_ < n && !currentDone_) {
        // Marked done before the child's stop(), so a stop() that comes back in here does not stop
        // the child twice.
        currentDone_ = true;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // At t = 1 the stored duration is used directly, so rounding cannot leave the last child short
    // of its end.
    const float time = t >= 1.0f ? duration_ : t * duration_;
    const int n = static_cast<int>(actions_.size());
    // One call may pass through several children. With durations 1 and 2, a jump to time 1.5
    // finishes child 0 with t = 1, then starts child 1 and gives it (1.5 - 1) / 2 = 0.25. Short or
    // instant children are therefore not skipped on a long frame.
    while (target_) {
        if (currentDone_) {
            // All children are done, or the list is empty.
            if (current_ + 1 >= n) return;
            ++current_;
            currentDone_ = false;
            actions_[current_]->startWithTarget(target_);
        }
        FiniteTimeAction* child = actions_[current_];
        const float end = ends_[current_];
        const float d = child->getDuration();
        const bool reached = t >= 1.0f || time >= end - kActionTimeEpsilon;
        float local = 1.0f;
        if (!reached && d > 0) local = clamp01((time - (end - d)) / d);
        child->update(local);
        // In that case stop() has already stopped the child, so going on would stop it a second
        // time.
        if (!target_) return;  // the child stopped us (removed the target, ...)
        if (!reached) return;
        currentDone_ = true;
        child->stop();
    }
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ZLOG_ERROR("Action", "Spawn::create with a null action");
            return nullptr;
        }
    }
    auto* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        s->actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    // Everything counts as finished until started, so a stop() before the first start touches no
    // child.
    s->finished_.assign(actions.size(), true);
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const RefPtr<FiniteTimeAction>& a : actions_) copies.push_back(a->clone());
    return tagged(Spawn::create(copies), tag_);
}

Spawn* Spawn::reverse() const {
    // A shorter part ends together with the whole, so its reverse starts late.
    std::vector<FiniteTimeAction*> reversed;
    for (const RefPtr<FiniteTimeAction>& a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        float gap = duration_ - a->getDuration();
        // With parts of 1 and 3 seconds, the reverse of the short one waits 2 seconds first, then
        // plays.
        if (gap > kActionTimeEpsilon) r = Sequence::create({DelayTime::create(gap), r});
        reversed.push_back(r);
    }
    return Spawn::create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        // The flag is cleared before the child starts, so a stop() during that start also reaches
        // this child.
        finished_[i] = false;
        actions_[i]->startWithTarget(target_);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float time = t >= 1.0f ? duration_ : t * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* child = actions_[i];
        const float d = child->getDuration();
        const bool reached = t >= 1.0f || time >= d - kActionTimeEpsilon;
        // Each child runs on its own duration, not on the whole. At time 1.5, parts of 1 and 3
        // seconds get 1 and 0.5; the first is then stopped and skipped from there on.
        child->update(reached || d <= 0 ? 1.0f : clamp01(time / d));
        if (!target_) return;
        if (reached) {
            finished_[i] = true;
            child->stop();
        }
    }
}

// --- Repeat.h: Running an action a number of times or for ever ---------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ZLOG_ERROR("Action", "Repeat::create with a null action");
        return nullptr;
    }
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    // A count of 0 gives duration 0, and isDone() is true at once without the inner action ever
    // starting.
    r->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(r);
}

Repeat* Repeat::clone() const {
    return tagged(Repeat::create(inner_->clone(), times_), tag_);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    innerRunning_ = times_ > 0;
    // The first round starts here; update() starts the later ones.
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float d = inner_->getDuration();
    const float time = t >= 1.0f ? duration_ : t * duration_;
    // Finishes as many rounds as the time covers. With a 2 second action repeated 3 times, time 5
    // completes the rounds ending at 2 and 4, then gives the third (5 - 4) / 2 = 0.5.
    while (target_ && total_ < times_) {
        if (!innerRunning_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
        }
        const float cycleEnd = d * static_cast<float>(total_ + 1);
        // A zero-length inner action counts as reached, so all its remaining rounds run in one
        // update and the division below is not made with d = 0.
        const bool reached = t >= 1.0f || d <= 0 || time >= cycleEnd - kActionTimeEpsilon;
        if (!reached) {
            inner_->update(clamp01((time - d * static_cast<float>(total_)) / d));
            return;
        }
        inner_->update(1.0f);
        if (!target_) return;
        innerRunning_ = false;
        inner_->stop();
        ++total_;
    }
}

bool Repeat::isDone() const {
    // Done when the rounds are used up, even if the clock has not quite reached the duration.
    return total_ >= times_ || ActionInterval::isDone();
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        ZLOG_ERROR("Action", "RepeatForever::create with a null action");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->inner_ = action;
    return autoreleased(r);
}

RepeatForever* RepeatForever::clone() const {
    return tagged(RepeatForever::create(inner_->clone()), tag_);
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // The inner action runs exactly while target_ is set, so a repeated stop() does not reach it
    // again.
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // Carry the time past the end into the next round so the motion keeps its pace; a long frame
    // may finish several rounds. The new round starts at once (its leading calls run in this
    // frame). Zero-length rounds run once per frame.
    for (int rounds = 0; target_ && inner_->isDone() && rounds < 1000; ++rounds) {
        // Must be read before the restart, which resets the inner clock. With a 1 second action at
        // 2.3 seconds, 1.3 carries over, fills another round and leaves 0.3. The clamp covers a
        // round that ended slightly early within the epsilon.
        float over = std::max(0.0f, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        // Stopping the inner action may have stopped this one too.
        if (!target_) return;
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0) return;
        inner_->step(over);
    }
}

// --- Animate.h: Frame animation: a list of sprite frames and the action that shows them --------

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) {
        if (!f) {
            ZLOG_WARN("Action", "Animation::create skips a null frame");
            continue;
        }
        // Only real frames are stored, so a skipped null shortens the animation instead of leaving
        // a gap.
        a->frames_.emplace_back(f);
    }
    a->delay_ = std::max(0.0f, delayPerUnit);
    a->loops_ = std::max(1u, loops);
    return autoreleased(a);
}

Animation::~Animation() = default;

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        ZLOG_ERROR("Action", "Animate::create with a null animation");
        return nullptr;
    }
    auto* a = new Animate();
    a->animation_ = animation;
    a->initWithDuration(animation->getDuration());
    return autoreleased(a);
}

Animate::~Animate() = default;

Animate* Animate::clone() const {
    // The clone shares the same Animation object, so a later change to it affects both.
    return tagged(Animate::create(animation_), tag_);
}

void Animate::startWithTarget(Node* target) {
    duration_ = animation_->getDuration();  // the frame delay may have changed since create()
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) ZLOG_WARN("Action", "Animate runs on a node that is not a sprite; nothing to show");
    original_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    // No frame has index -1, so the first update() is sure to set one.
    lastIndex_ = -1;
}

void Animate::stop() {
    // Needs sprite_, target_ and original_, so it has to run before the lines below clear them.
    if (sprite_ && target_ && animation_->getRestoreOriginalFrame() && original_) sprite_->setSpriteFrame(original_);
    original_.reset();
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!sprite_ || !target_) return;
    const auto& frames = animation_->getFrames();
    const int n = static_cast<int>(frames.size());
    if (n == 0) return;
    // Frames are counted across all loops. With 4 frames and 2 loops the total is 8, so t = 0.625
    // gives k = 5, which is frame 1 of the second loop.
    const int total = n * static_cast<int>(animation_->getLoops());
    int index;
    if (t >= 1.0f) {
        // Set directly, because k = total would wrap round to frame 0.
        index = n - 1;
    } else {
        // A little slack so t = k / total shows frame k despite rounding.
        int k = static_cast<int>(std::floor(t * static_cast<float>(total) + 1e-4f));
        index = std::min(std::max(k, 0), total - 1) % n;
    }
    // The sprite is touched only when the index changes, so a frame set by other code stays until
    // the next change.
    if (index != lastIndex_) {
        lastIndex_ = index;
        sprite_->setSpriteFrame(frames[index]);
    }
}

}  // namespace zen
