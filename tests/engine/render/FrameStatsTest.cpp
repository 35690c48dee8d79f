// The renderer's figures cover the whole displayed frame: the scene's pass, then the focus ring's
// (empty unless a key moved the focus), must not leave a frame that drew sprites reading zero.
#include <gtest/gtest.h>

#include "driver/AppDriver.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

namespace zen::test {
namespace {

class TwoLayerApp : public Application {
public:
    bool onLaunched() override {
        Director* director = Director::getInstance();
        GLView* view = GLView::create("test");
        if (!view) return false;
        director->setOpenGLView(view);
        view->setDesignResolutionSize(2048, 1536);
        Scene* scene = Scene::create();
        auto* back = ColorLayer::create(Color4(20, 40, 200, 255), 2048, 1536);
        auto* front = ColorLayer::create(Color4(200, 40, 20, 128), 600, 400);
        front->setPosition(300, 300);
        scene->addChild(back);
        scene->addChild(front);
        director->runWithScene(scene);
        return true;
    }
};

TEST(RendererFrameStats, CountEveryPassOfTheDisplayedFrame) {
    TwoLayerApp app;
    DriverOptions o;
    o.render = true;
    AppDriver driver(app, o);
    ASSERT_TRUE(driver.booted());
    driver.advanceFrames(2);
    const RenderStats& stats = Director::getInstance()->getRenderer()->getStats();
    EXPECT_GE(stats.drawCalls, 1u);
    EXPECT_EQ(stats.quads, 2u);
    EXPECT_EQ(stats.vertices, 8u);

    // A frame that draws nothing of the scene reads zero again: figures do not add up across frames.
    for (Node* child : driver.scene()->getChildren()) child->setVisible(false);
    driver.advanceFrames(1);
    EXPECT_EQ(stats.drawCalls, 0u);
    EXPECT_EQ(stats.quads, 0u);
}

}  // namespace
}  // namespace zen::test
