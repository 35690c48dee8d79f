// The game's screens look the same with the renderer's hidden-fill cuts on and off: in play (both
// halves held, the course scrolling), with the pause menu up, and on the game-over screen. In play
// the cuts must also take the covered first background and the clear parts of pictures away.
#include <GLES2/gl2.h>

#include <cstdlib>

#include "GameplayFixture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTarget.h"

namespace {

class HiddenSurfaceGameTest : public gameplay::GameplayFixture {
protected:
    struct Shot {
        std::vector<uint8_t> pixels;
        double fill = 0;
    };
    // The running scene drawn once as the director draws it, without advancing anything.
    static Shot draw(bool cuts) {
        zen::Director* director = zen::Director::getInstance();
        zen::Renderer* renderer = director->getRenderer();
        renderer->setHiddenSurfaceRemoval(cuts);
        std::vector<zen::BatchRecord> log;
        renderer->setBatchLog(&log);
        renderer->clear(zen::Color4F(0, 0, 0, 1));
        zen::VisitContext context;
        context.parentTransformDirty = true;
        director->getRunningScene()->visit(*renderer, context);
        renderer->render();
        zen::finishPendingRenderTargetWork();
        renderer->setBatchLog(nullptr);
        renderer->setHiddenSurfaceRemoval(true);
        Shot shot;
        for (const zen::BatchRecord& r : log) shot.fill += r.screens;
        const zen::Size frame = director->getOpenGLView()->getFrameSize();
        const int w = int(frame.width), h = int(frame.height);
        shot.pixels.resize(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
        return shot;
    }
    // Off and on compared: the largest channel difference, and the fill of each.
    void expectSame(const char* what, bool lessFill) {
        SCOPED_TRACE(what);
        const Shot off = draw(false), on = draw(true);
        ASSERT_EQ(off.pixels.size(), on.pixels.size());
        int worst = 0, differing = 0;
        for (size_t i = 0; i < off.pixels.size(); ++i) {
            const int d = std::abs(int(off.pixels[i]) - int(on.pixels[i]));
            worst = std::max(worst, d);
            differing += d > 2;
        }
        EXPECT_LE(worst, 2) << differing << " channel values differ by more than 2";
        if (lessFill) {
            EXPECT_LT(on.fill, off.fill - 0.5) << "fill " << off.fill << " → " << on.fill;
        }
    }
};

TEST_F(HiddenSurfaceGameTest, PlayPauseAndGameOverLookTheSameWithTheCuts) {
    gameplay::GameOptions o;
    o.render = true;
    HelloWorld* g = startGame(o);
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    holdBoth();
    advanceSeconds(2.0f);
    ASSERT_FALSE(g->gameStopped);
    expectSame("in play", true);

    ASSERT_TRUE(driver().pressButton("pause"));
    for (int i = 0; i < 120 && !driver().findNode("pauseMenu"); ++i) step();
    ASSERT_NE(driver().findNode("pauseMenu"), nullptr);
    expectSame("paused", false);
    ASSERT_TRUE(driver().pressButton("resume") || driver().pressButton("play"));
    for (int i = 0; i < 120 && driver().findNode("pauseMenu"); ++i) step();

    g->lives = 1;
    g->decreaseLife();
    for (int i = 0; i < 600 && !driver().findNode("gameOverMenu"); ++i) step();
    ASSERT_NE(driver().findNode("gameOverMenu"), nullptr);
    advanceSeconds(1.0f);
    expectSame("game over", false);
}

}  // namespace
