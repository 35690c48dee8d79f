// Hidden fill is left out of the frame without changing a pixel: each scene is drawn with the cuts
// off and on and the two pictures compared, and the cuts must actually take fill away where a
// picture is hidden or clear.
#include <GLES2/gl2.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "GLFixture.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

class HiddenSurfaceTest : public GLFixture {
protected:
    // A w × h picture whose pixel (x, y) (from the top) is fill(x, y), with its alpha summed up as
    // the texture cache does for files.
    static Texture2D* picture(int w, int h, const std::function<Color4(int, int)>& fill) {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Color4 c = fill(x, y);
                uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        image.premultiply();
        image.classifyAlpha();
        return Texture2D::createWithImage(image, 1.0f);
    }

    // The scene drawn on the screen, or into a render target (clear, flipped projection), read back.
    std::vector<uint8_t> frame(Node* root, bool cuts, double* fill, RenderTarget* target = nullptr) {
        renderer().setHiddenSurfaceRemoval(cuts);
        std::vector<BatchRecord> log;
        renderer().setBatchLog(&log);
        if (target) {
            target->begin();
            target->visit(root);
        } else {
            renderScene(root);
        }
        renderer().setBatchLog(nullptr);
        renderer().setHiddenSurfaceRemoval(true);
        *fill = 0;
        for (const BatchRecord& r : log) *fill += r.screens;
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (target) target->end();
        return pixels;
    }
};

Sprite* placed(Texture2D* texture, float x, float y, float scale = 1, GLubyte opacity = 255) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x, y);
    s->setScale(scale);
    s->setOpacity(opacity);
    return s;
}

TEST_F(HiddenSurfaceTest, CutsLeaveEveryPixelAsItWasAndTakeHiddenFillAway) {
    const auto solid = [](GLubyte r, GLubyte g, GLubyte b) { return [=](int, int) { return Color4(r, g, b, 255); }; };
    RefPtr<Texture2D> red(picture(64, 64, solid(255, 0, 0)));
    RefPtr<Texture2D> green(picture(64, 64, solid(0, 200, 0)));
    // A blue ring: opaque outside a clear hole of 24 pixels, soft at the hole's edge.
    RefPtr<Texture2D> ring(picture(64, 64, [](int x, int y) {
        const int d = std::max(std::abs(x - 32), std::abs(y - 32));
        return Color4(0, 0, 255, d < 12 ? 0 : d < 14 ? 128 : 255);
    }));
    // Opaque but for a clear one-pixel border (a sheet's padding, filtered into the edge pixels).
    RefPtr<Texture2D> padded(picture(40, 40, [](int x, int y) {
        const bool border = x == 0 || y == 0 || x == 39 || y == 39;
        return Color4(250, 250, 0, border ? 0 : 255);
    }));
    struct Case {
        const char* name;
        std::function<void(Node*)> build;
        bool lessFill;  // the cuts must take fill away
    };
    const std::vector<Case> cases = {
        {"a picture under an opaque one",
         [&](Node* n) { n->addChild(placed(red, 0, 0)), n->addChild(placed(green, 0, 0)); }, true},
        {"a picture seen through a ring's hole",
         [&](Node* n) { n->addChild(placed(red, 0, 0)), n->addChild(placed(ring, 0, 0)); }, true},
        {"half covered, the cover scaled and shifted",
         [&](Node* n) { n->addChild(placed(red, 0, 0)), n->addChild(placed(green, 21.5f, 9.25f, 0.61f)); }, true},
        {"a cover faded to 90%",
         [&](Node* n) { n->addChild(placed(red, 0, 0)), n->addChild(placed(green, 0, 0, 1, 230)); }, false},
        {"two padded pictures edge to edge over a third, scaled",
         [&](Node* n) {
             n->addChild(placed(red, 0, 0));
             n->addChild(placed(padded, -3, 0, 1.7f));
             n->addChild(placed(padded, -3, 40 * 1.7f - 2, 1.7f));
         },
         true},
        {"a cover under the picture it would hide",
         [&](Node* n) { n->addChild(placed(green, 0, 0)), n->addChild(placed(ring, 8, 8, 0.75f)); }, true},
    };
    RefPtr<RenderTarget> target(RenderTarget::create(kSize, kSize));
    ASSERT_NE(target.get(), nullptr);
    for (const Case& c : cases) {
        for (RenderTarget* into : {static_cast<RenderTarget*>(nullptr), target.get()}) {
            SCOPED_TRACE(std::string(c.name) + (into ? ", into a render target" : ", on the screen"));
            RefPtr<Node> root(Node::create());
            c.build(root);
            double fillOff = 0, fillOn = 0;
            const std::vector<uint8_t> off = frame(root, false, &fillOff, into);
            const std::vector<uint8_t> on = frame(root, true, &fillOn, into);
            int worst = 0, differing = 0;
            for (size_t i = 0; i < off.size(); ++i) {
                const int d = std::abs(int(off[i]) - int(on[i]));
                worst = std::max(worst, d);
                differing += d > 1;
            }
            EXPECT_LE(worst, 2) << differing << " channel values differ";
            if (c.lessFill) {
                EXPECT_LT(fillOn, fillOff - 0.05);
            }
        }
    }
}

// Checkered pictures fall into hundreds of parts each, so the cuts turn a few quads into well over
// a thousand, in many short batches; the picture drawn last must still show.
TEST_F(HiddenSurfaceTest, PicturesDrawnAfterManyCutPartsStillShow) {
    constexpr int cell = 3 * kAlphaBlock;  // a solid or clear block in the middle of each cell
    const auto checkered = [&](Color4 colour) {
        return picture(256, 256,
                       [=](int x, int y) { return ((x / cell + y / cell) % 2) ? colour : Color4(0, 0, 0, 0); });
    };
    RefPtr<Texture2D> blue(checkered(Color4(0, 0, 255, 255))), green(checkered(Color4(0, 255, 0, 255)));
    RefPtr<Texture2D> red(picture(8, 8, [](int, int) { return Color4(255, 0, 0, 255); }));
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < 8; ++i) root->addChild(placed(i % 2 ? blue : green, -float(i), -float(i), 0.3f));
    root->addChild(placed(red, 40, 40));
    for (bool cuts : {false, true}) {
        SCOPED_TRACE(cuts ? "cuts on" : "cuts off");
        double fill = 0;
        frame(root, cuts, &fill);
        EXPECT_GT(renderer().getStats().quads, cuts ? 1100u : 8u);
        EXPECT_TRUE(near(pixel(44, 44), Pixel{255, 0, 0, 255}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace zen::rendertest
