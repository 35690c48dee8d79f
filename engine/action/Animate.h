// Frame animation: a list of sprite frames and the action that shows them.
#pragma once

#include <vector>

#include "engine/action/ActionBase.h"

namespace zen {

class Sprite;
class SpriteFrame;

/// A list of sprite frames shown for `delayPerUnit` seconds each, `loops` times.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    /// Seconds each frame shows; callers may set it before running the animation.
    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_); }
    /// Puts the first frame back on the sprite when the animation ends.
    bool getRestoreOriginalFrame() const { return restore_; }
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

/// Plays an Animation on a Sprite target.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

protected:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;      // observer: the target, when it is a sprite
    RefPtr<SpriteFrame> original_;  // the frame shown before, while running
    int lastIndex_ = -1;
};

}  // namespace zen
