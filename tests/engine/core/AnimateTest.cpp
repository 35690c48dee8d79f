// Frame animation on a real sprite (needs textures, so it runs on the offscreen GL fixture).
#include <vector>

#include "engine/action/Action.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/GLFixture.h"

namespace zen::test {
namespace {

// Plays the same three frames on two sprites, one looping without end and one running twice before
// going back to its first picture. After each quarter-second step the test notes which frame
// object each sprite holds, so no pixels are read and rendering stays off.
class AnimateTest : public rendertest::GLFixture {};

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndRestoresWhenAsked) {
    Texture2D* texture = Texture2D::createEmpty(8, 8, 1);
    ASSERT_NE(texture, nullptr);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(SpriteFrame::create(texture, Rect(i * 2.0f, 0, 2, 2), false, Vec2(), Size(2, 2)));
    SpriteFrame* original = SpriteFrame::create(texture, Rect(0, 4, 4, 4), false, Vec2(), Size(4, 4));

    Director* director = Director::getInstance();
    director->setRenderingEnabled(false);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Sprite* looping = Sprite::createWithSpriteFrame(original);
    Sprite* restoring = Sprite::createWithSpriteFrame(original);
    scene->addChild(looping);
    scene->addChild(restoring);
    looping->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.25f))));
    Animation* once = Animation::create(frames, 0.25f, 2);
    once->setRestoreOriginalFrame(true);
    restoring->runAction(Animate::create(once));

    std::vector<int> shown;
    // Turns a frame pointer into a number that is easy to compare: 0 to 2 for the animation's
    // frames, 9 for the original and -1 for anything else.
    auto indexOf = [&](SpriteFrame* f) {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == f) return static_cast<int>(i);
        return f == original ? 9 : -1;
    };
    std::vector<int> restored;
    for (int i = 0; i < 8; ++i) {
        director->drawFrame(0.25f);
        shown.push_back(indexOf(looping->getSpriteFrame()));
        restored.push_back(indexOf(restoring->getSpriteFrame()));
    }
    // Frame k shows during [k·0.25, (k+1)·0.25); a step lands on the next boundary.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
    // Two loops of three frames at 0.25 s last 1.5 s, so step 6 ends the animation. That step
    // shows the original (9) straight away, without showing frame 0 again, and later steps leave
    // it there.
    EXPECT_EQ(restored, (std::vector<int>{1, 2, 0, 1, 2, 9, 9, 9}));
    EXPECT_EQ(restoring->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace zen::test
