// Frame animation: a list of sprite frames and the action that shows them.
#include "engine/action/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionSupport.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen {

using actions::tagged;

// Null frames are dropped, so the list can end up shorter than `frames` or empty; update() then
// shows nothing. A negative delay becomes 0 and a loop count of 0 becomes 1.
Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) {
        if (!f) {
            ZLOG_WARN("Action", "Animation::create skips a null frame");
            continue;
        }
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
    return tagged(Animate::create(animation_), tag_);
}

void Animate::startWithTarget(Node* target) {
    duration_ = animation_->getDuration();  // the frame delay may have changed since create()
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) ZLOG_WARN("Action", "Animate runs on a node that is not a sprite; nothing to show");
    original_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    // No frame has index -1, so the first update() sets the sprite even for frame 0.
    lastIndex_ = -1;
}

void Animate::stop() {
    // Puts back the frame the sprite had when the action started. This must come before
    // ActionInterval::stop(), which clears target_.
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
    // Progress counts frames over all loops: 3 frames shown twice give total = 6, so t = 0.5 gives
    // k = 3, which is frame 0 of the second loop.
    const int total = n * static_cast<int>(animation_->getLoops());
    int index;
    if (t >= 1.0f) {
        index = n - 1;
    } else {
        // A little slack so t = k / total shows frame k despite rounding.
        int k = static_cast<int>(std::floor(t * static_cast<float>(total) + 1e-4f));
        // The slack can push k up to total just before t = 1; without the clamp the modulo would
        // wrap that to frame 0.
        index = std::min(std::max(k, 0), total - 1) % n;
    }
    // Several updates can fall within one frame's delay; the sprite is touched when the index
    // changes.
    if (index != lastIndex_) {
        lastIndex_ = index;
        sprite_->setSpriteFrame(frames[index]);
    }
}

}  // namespace zen
