// Calls into game code, and a node removing itself.
#include "engine/action/Call.h"

#include "engine/action/ActionSupport.h"
#include "engine/scene/Node.h"

namespace zen {

using actions::tagged;

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

CallFunc* CallFunc::clone() const {
    return tagged(CallFunc::create(fn_), tag_);
}

void CallFunc::update(float) {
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
    if (target_) target_->removeFromParent(true);
}

}  // namespace zen
