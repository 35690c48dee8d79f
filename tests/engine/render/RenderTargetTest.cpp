// Render targets and screen capture written to PNG and read back; custom commands with the matrix
// stack and debug primitives at their global z.
#include <GLES2/gl2.h>

#include "GLFixture.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/DrawPrimitives.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"

namespace zen::rendertest {
namespace {

class RenderTargetTest : public GLFixture {};

// A failed decode is only recorded here and the image is still returned, so callers assert its
// size before they look at any pixel.
Image loadPNG(const std::string& path) {
    Image image;
    EXPECT_TRUE(image.decodePNG(FileUtils::instance().getDataFromFile(path), path));
    return image;
}

// Rows are packed top row first, four bytes a pixel: in a 16-wide picture (8, 6) starts at byte (6
// * 16 + 8) * 4 = 416. Nothing checks the bounds.
Pixel at(const Image& image, int x, int yFromTop) {
    const uint8_t* p = image.rgba.data() + (size_t(yFromTop) * image.width + x) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

TEST_F(RenderTargetTest, SavedPictureIsUprightStraightAlphaAndReportedOnTheMainQueue) {
    RefPtr<RenderTarget> target(RenderTarget::create(16, 8));
    ASSERT_TRUE(target);
    RefPtr<Node> content(Node::create());
    ColorLayer* bottom = ColorLayer::create(Color4(255, 0, 0, 255), 16, 4);  // lower half, opaque red
    ColorLayer* corner = ColorLayer::create(Color4(0, 0, 255, 128), 4, 4);   // top-left, half blue
    // Scene y runs up and file rows run down, so y 4 to 8 of the 8-high target becomes file rows 0
    // to 3.
    corner->setPosition(0, 4);
    content->addChild(bottom);
    content->addChild(corner);
    target->begin();
    target->visit(content);
    target->end();

    std::string savedPath;
    int calls = 0;
    // The callback writes to locals by reference, so the queue has to be drained before this test
    // returns.
    target->saveToFile("shots/rt.png", [&](RenderTarget* t, const std::string& path) {
        ++calls;
        EXPECT_EQ(t, target.get());
        savedPath = path;
    });
    EXPECT_EQ(calls, 0);
    // Finishing the work only queues the callback; the drain below runs it. The count is checked
    // after each step to pin that order.
    finishPendingRenderTargetWork();
    EXPECT_EQ(calls, 0) << "the callback goes through the main-thread queue";
    MainThreadQueue::instance().drain();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(savedPath, tempDir + "shots/rt.png");

    const Image image = loadPNG(savedPath);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    EXPECT_TRUE(near(at(image, 8, 6), Pixel{255, 0, 0, 255}));  // bottom rows
    // Half blue over transparent is stored premultiplied as about (0, 0, 128, 128); dividing by
    // the alpha, 128 * 255 / 128, brings the blue back to 255.
    EXPECT_TRUE(near(at(image, 1, 1), Pixel{0, 0, 255, 128}));  // un-premultiplied
    EXPECT_TRUE(near(at(image, 10, 1), Pixel{0, 0, 0, 0}));     // cleared to transparent
}

TEST_F(RenderTargetTest, TargetSpriteShowsTheContentUprightOnScreen) {
    RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    RefPtr<Node> content(Node::create());
    Sprite* quad = Sprite::create("quad.png");
    quad->setPosition(8, 8);
    quad->setScale(2);
    content->addChild(quad);
    target->begin();
    target->visit(content);
    target->end();
    // This element of an orthographic projection is 2 / width, so one left over from the 16-wide
    // target would read 0.125.
    EXPECT_EQ(renderer().getProjection().m[0], 2.0f / kSize) << "end() restores the screen projection";

    RefPtr<Node> root(Node::create());
    Sprite* shown = target->getSprite();
    shown->setPosition(32, 32);
    root->addChild(shown);
    renderScene(root);
    // The samples lie 6 pixels either side of the centre (32, 32) on both axes. A picture flipped
    // vertically would have its red at y 26 instead of 38.
    EXPECT_TRUE(near(pixel(26, 38), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(38, 26), Pixel{255, 255, 255, 255}));
}

// The capture holds the picture only: with the frame limited to a 2:1 area there are bars above
// and below, and the file is the viewport.
TEST_F(RenderTargetTest, ScreenCaptureIsWrittenAfterTheRenderAndIsOpaque) {
    const struct {
        const char* name;
        float maxVisibleHeight;  // 0: the whole square frame
        int height;              // of the picture
    } cases[] = {{"whole frame", 0, kSize}, {"with bars", kSize / 2.0f, kSize / 2}};
    GLView* view = Director::getInstance()->getOpenGLView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setVisibleHeightRange(0, c.maxVisibleHeight);
        // With bars the picture is half the frame high, so it starts a quarter of the way up:
        // (kSize - kSize / 2) / 2.
        ASSERT_EQ(view->getViewportRect(), Rect(0, (kSize - c.height) / 2.0f, kSize, float(c.height)));
        RefPtr<Node> root(Node::create());
        root->addChild(ColorLayer::create(Color4(0, 255, 0, 255), kSize, c.height / 2.0f));  // the lower half
        bool ok = false;
        std::string path;
        // The request comes before the render it is to capture; the file and the callback's values
        // are there only after the finish and the drain below.
        captureScreen([&](bool succeeded, const std::string& p) { ok = succeeded, path = p; }, "screen.png");
        renderScene(root);
        finishPendingRenderTargetWork();
        MainThreadQueue::instance().drain();
        ASSERT_TRUE(ok);
        const Image image = loadPNG(path);
        ASSERT_EQ(image.width, kSize);
        ASSERT_EQ(image.height, c.height);
        EXPECT_TRUE(near(at(image, 5, c.height - 4), Pixel{0, 255, 0, 255}));  // rows run top-down
        // Row 3 is in the half the green layer leaves bare: black, but with alpha 255, unlike the
        // transparent background of a saved render target.
        EXPECT_TRUE(near(at(image, 5, 3), Pixel{0, 0, 0, 255}));
    }
}

TEST_F(RenderTargetTest, CustomCommandRunsAtItsGlobalZWithTheMatrixStack) {
    RefPtr<Node> root(Node::create());
    ColorLayer* red = ColorLayer::create(Color4(255, 0, 0, 255), 64, 64);
    root->addChild(red);
    const Vec2 square[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    // A pure translation: the 8 by 8 square lands on x 20 to 28 and y 30 to 38.
    const Mat4 moved = Mat4::fromAffine(AffineTransform{1, 0, 0, 1, 20, 30});
    // Push and pop enclose the loaded matrix, so neither command leaves its translation to
    // whatever is drawn next.
    const auto drawSquare = [&](const Color4F& color) {
        renderer().pushMatrix();
        renderer().loadMatrix(moved);
        draw::setColor(color);
        draw::triangleFan(square, 4);
        renderer().popMatrix();
    };
    // Both lambdas refer to locals of this test and run inside renderScene, while those are still
    // alive.
    renderer().addCustomCommand(9999, [&] { drawSquare({0, 1, 0, 1}); });  // queued before the visit
    renderer().addCustomCommand(-1, [&] { drawSquare({0, 0, 1, 1}); });    // under the red layer
    renderScene(root);
    EXPECT_TRUE(near(pixel(24, 34), Pixel{0, 255, 0, 255}));
    // Two pixels left of the square, so red shows that the translation was applied and the fan
    // kept its size.
    EXPECT_TRUE(near(pixel(18, 34), Pixel{255, 0, 0, 255}));
    // The blue square is covered by the red layer, so no sampled pixel shows it; this count is
    // what tells that its command drew.
    EXPECT_EQ(renderer().getStats().drawCalls, 3u);  // red quad + two fans
    // Element 12 is the x translation, which would still be 20 if a pop were missing.
    EXPECT_EQ(renderer().getMatrix().m[12], 0.0f) << "the stack is back where it started";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, ACustomCommandRenderingIntoATargetLeavesTheRestOfTheFrame) {
    RefPtr<RenderTarget> target(RenderTarget::create(8, 8));
    ASSERT_TRUE(target);
    // Two batches in the nested pass, one in the frame after it.
    Image white;
    // Two by two pixels of four bytes make the 16 bytes filled below, all opaque white.
    white.width = white.height = 2;
    white.rgba.assign(16, 255);
    RefPtr<Texture2D> texture(Texture2D::createWithImage(white, 1.0f));
    ASSERT_TRUE(texture);
    RefPtr<Node> content(Node::create());
    content->addChild(ColorLayer::create(Color4(0, 0, 255, 255), 8, 8));
    content->addChild(Sprite::createWithTexture(texture));
    RefPtr<Node> root(Node::create());
    root->addChild(ColorLayer::create(Color4(255, 0, 0, 255), 64, 64));
    // The target is drawn while the outer frame is itself being rendered, so the nested pass must
    // not disturb the batches or the framebuffer the outer one still needs.
    renderer().addCustomCommand(-1, [&] {  // under the red layer, drawn before it
        target->begin();
        target->visit(content);
        target->end();
    });
    renderScene(root);
    // This point is outside the 8 by 8 content, and is red only if the outer frame went on to draw
    // its own layer on the screen.
    EXPECT_TRUE(near(pixel(30, 30), Pixel{255, 0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, GLErrorsAreLoggedWithTheirPlace) {
    glBindTexture(0x1234, 0);  // invalid enum
    ZEN_CHECK_GL();
    // Fatal on purpose, as the lines below index the first entry.
    ASSERT_EQ(logs.size(), 1u);
    // 0x0500 is the value of GL_INVALID_ENUM, which glBindTexture raises for an unknown target.
    EXPECT_NE(logs[0].find("0x0500"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("RenderTargetTest.cpp"), std::string::npos) << logs[0];
}

}  // namespace
}  // namespace zen::rendertest
