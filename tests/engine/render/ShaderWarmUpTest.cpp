// The shader warm-up builds the renderer's states on a thread and context of its own while the
// main thread draws: every state gets drawn when nothing meets it first, and a first frame drawn
// while it runs (waiting for a state being built, taking over one not reached) is right and ends.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "GLFixture.h"
#include "engine/render/ShaderWarmUp.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

class ShaderWarmUpTest : public GLFixture {
protected:
    void SetUp() override {
        const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE");
        if (off && *off && std::string(off) != "0" && std::string(off) != "false")
            GTEST_SKIP() << "the driver's shader cache is off: no warm-up runs";
        GLFixture::SetUp();
        ShaderWarmUp::allowRestart();
    }
    void TearDown() override {
        ShaderWarmUp::stop();
        GLFixture::TearDown();
    }
    static void waitForTheEnd() {
        while (ShaderWarmUp::running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(ShaderWarmUpTest, DrawsEveryStateWhenTheMainThreadMeetsNone) {
    ShaderWarmUp::start();
    waitForTheEnd();
    EXPECT_EQ(ShaderWarmUp::statesDone(), int(ShaderWarmUp::defaultStates().size()));
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(ShaderWarmUpTest, AFrameDrawnWhileItRunsIsRightAndNothingHangs) {
    // A 3 × 5 red picture (sides not powers of two, as the first state) and a 4 × 4 green one,
    // drawn with the first frame's states; and an opaque blue square.
    Texture2D* red = Texture2D::createWithImage(pictureOf(3, 5, [](int, int) { return Color4(255, 0, 0, 255); }), 1.0f);
    Texture2D* green =
        Texture2D::createWithImage(pictureOf(4, 4, [](int, int) { return Color4(0, 255, 0, 255); }), 1.0f);
    Node* root = Node::create();
    Sprite* left = Sprite::createWithTexture(red);
    left->setScale(4);
    left->setPosition(10, 32);
    Sprite* right = Sprite::createWithTexture(green);
    right->setScale(4);
    right->setPosition(54, 32);
    auto* blue = ColorLayer::create(Color4(0, 0, 255, 255), 8, 8);
    blue->setPosition(28, 4);
    root->addChild(left);
    root->addChild(right);
    root->addChild(blue);
    ShaderWarmUp::start();
    for (int frame = 0; frame < 3; ++frame) {
        renderScene(root);
        EXPECT_TRUE(near(pixel(10, 32), Pixel{255, 0, 0, 255})) << "frame " << frame;
        EXPECT_TRUE(near(pixel(54, 32), Pixel{0, 255, 0, 255})) << "frame " << frame;
        EXPECT_TRUE(near(pixel(32, 8), Pixel{0, 0, 255, 255})) << "frame " << frame;
        EXPECT_TRUE(near(pixel(32, 40), Pixel{0, 0, 0, 255})) << "frame " << frame;
    }
    waitForTheEnd();
    EXPECT_GE(ShaderWarmUp::statesDone(), 0);
    EXPECT_LE(ShaderWarmUp::statesDone(), int(ShaderWarmUp::defaultStates().size()));
}

}  // namespace
}  // namespace zen::rendertest
