// Hidden fill is left out of the frame without changing a pixel: each scene is drawn with the cuts
// off and on and the two pictures compared, and the cuts must actually take fill away where a
// picture is hidden or clear.
#include <GLES2/gl2.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "GLFixture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

class HiddenSurfaceTest : public GLFixture {
protected:
    // On a 64-pixel screen no cut would pay for its setup; these cases are about where the cuts
    // go, so they cut wherever fill can go. CutsThatCostMoreThanTheySaveAreNotMade keeps the costs.
    void SetUp() override {
        GLFixture::SetUp();
        renderer().setCutCost(CutCost{0, 0, 64});
    }
    void TearDown() override {
        renderer().setCutCost(CutCost{});
        GLFixture::TearDown();
    }

    // A w × h picture whose pixel (x, y) (from the top) is fill(x, y), with its alpha summed up as
    // the texture cache does for files.
    static Texture2D* picture(int w, int h, const std::function<Color4(int, int)>& fill) {
        Image image = pictureOf(w, h, fill);
        image.premultiply();
        image.classifyAlpha();
        return Texture2D::createWithImage(image, 1.0f);
    }

    // The scene drawn on the screen, or into a render target (clear, flipped projection), read back;
    // `fill` and `quads` from the batch log.
    std::vector<uint8_t> frame(Node* root, bool cuts, double* fill, RenderTarget* target = nullptr,
                               unsigned* quads = nullptr) {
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
        if (quads) {
            *quads = 0;
            for (const BatchRecord& r : log) *quads += r.quads;
        }
        const int w = target ? target->getPixelsWide() : kSize, h = target ? target->getPixelsHigh() : kSize;
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (target) target->end();
        return pixels;
    }
};

// The biggest difference of a channel value between two pictures of the same size.
int worstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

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
        EXPECT_GT(renderer().getStats().quads, cuts ? 1024u : 8u);
        EXPECT_TRUE(near(pixel(44, 44), Pixel{255, 0, 0, 255}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// A clear asked for with the next pass is made only where that pass's opaque pictures leave the
// screen uncovered: whatever was on the screen before never shows, and the pixels are those of a
// whole clear. A picture that hides the whole screen leaves the clear out.
TEST_F(HiddenSurfaceTest, TheClearIsMadeOnlyWhereOpaquePicturesLeaveTheScreenUncovered) {
    RefPtr<Texture2D> green(picture(64, 64, [](int, int) { return Color4(0, 200, 0, 255); }));
    RefPtr<Texture2D> ring(picture(64, 64, [](int x, int y) {
        const int d = std::max(std::abs(x - 32), std::abs(y - 32));
        return Color4(0, 0, 255, d < 12 ? 0 : d < 14 ? 128 : 255);
    }));
    struct Case {
        const char* name;
        std::function<void(Node*)> build;
        bool clearLeftOut;
    };
    const std::vector<Case> cases = {
        {"an opaque picture over the whole screen", [&](Node* n) { n->addChild(placed(green, 0, 0)); }, true},
        {"the same, bigger than the screen", [&](Node* n) { n->addChild(placed(green, -10, -6, 1.5f)); }, true},
        {"shifted by a few pixels", [&](Node* n) { n->addChild(placed(green, 5.5f, 0)); }, false},
        {"a ring's hole", [&](Node* n) { n->addChild(placed(ring, 0, 0)); }, false},
        {"faded", [&](Node* n) { n->addChild(placed(green, 0, 0, 1, 200)); }, false},
        {"two halves edge to edge",
         [&](Node* n) { n->addChild(placed(green, -32, 0)), n->addChild(placed(green, 32, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> root(Node::create());
        c.build(root);
        std::vector<uint8_t> pictures[2];
        for (bool cuts : {false, true}) {
            glClearColor(1, 0, 1, 1);  // what the last frame left
            glClear(GL_COLOR_BUFFER_BIT);
            renderer().setHiddenSurfaceRemoval(cuts);
            renderer().clearWithNextRender(Color4F(0, 0, 0, 1));
            VisitContext context;
            context.parentTransformDirty = true;
            root->visit(renderer(), context);
            renderer().render();
            renderer().setHiddenSurfaceRemoval(true);
            if (cuts) {
                EXPECT_EQ(renderer().getStats().clearLeftOut, c.clearLeftOut);
            }
            pictures[cuts].resize(size_t(kSize) * kSize * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pictures[cuts].data());
        }
        EXPECT_LE(worstDifference(pictures[0], pictures[1]), 2);
        EXPECT_FALSE(near(pixel(0, 0), Pixel{255, 0, 255, 255}, 40));
    }
}

// On a 1024-pixel target, with costs for the rasteriser's setup: a disc's big solid middle still hides most
// of the picture under it, but sixteen small opaque badges over a big picture do not cut it into
// dozens of pieces to save a few pixels each (cutting everywhere does). Every pixel as it was.
TEST_F(HiddenSurfaceTest, CutsThatCostMoreThanTheySaveAreNotMade) {
    constexpr int kTarget = 1024;
    RefPtr<Texture2D> ground(
        picture(512, 512, [](int x, int y) { return Color4(GLubyte(x / 2), GLubyte(y / 2), 90, 255); }));
    RefPtr<Texture2D> disc(picture(512, 512, [](int x, int y) {
        const int dx = x - 256, dy = y - 256;
        return dx * dx + dy * dy < 240 * 240 ? Color4(200, 30, 30, 255) : Color4(0, 0, 0, 0);
    }));
    RefPtr<Texture2D> badge(picture(48, 48, [](int, int) { return Color4(20, 20, 220, 255); }));
    RefPtr<RenderTarget> target(RenderTarget::create(kTarget, kTarget));
    ASSERT_NE(target.get(), nullptr);
    struct Drawn {
        std::vector<uint8_t> pixels;
        double fill = 0;
        unsigned quads = 0;
    };
    const auto draw = [&](Node* root, bool cuts, const CutCost& cost) {
        renderer().setCutCost(cost);
        Drawn d;
        d.pixels = frame(root, cuts, &d.fill, target.get(), &d.quads);
        return d;
    };
    struct Result {
        Drawn off, costed, everywhere;
    };
    const auto drawAllWays = [&](Node* root) {
        const CutCost costed{400, 600, 64};  // the mechanism, not the tuned default
        Result r{draw(root, false, costed), draw(root, true, costed), draw(root, true, CutCost{0, 0, 64})};
        for (const Drawn* d : {&r.costed, &r.everywhere}) EXPECT_LE(worstDifference(r.off.pixels, d->pixels), 2);
        return r;
    };
    {
        SCOPED_TRACE("a disc over a picture");
        RefPtr<Node> root(Node::create());
        root->addChild(placed(ground, 0, 0, 2));
        root->addChild(placed(disc, 0, 0, 2));
        const Result r = drawAllWays(root);
        EXPECT_LT(r.costed.fill, r.off.fill - 0.3);
    }
    {
        SCOPED_TRACE("small badges over a picture");
        RefPtr<Node> root(Node::create());
        root->addChild(placed(ground, 0, 0, 2));
        for (int i = 0; i < 16; ++i) root->addChild(placed(badge, 40.0f + 240 * (i % 4), 40.0f + 240 * (i / 4), 2));
        const Result r = drawAllWays(root);
        EXPECT_GT(r.everywhere.quads, 40u);
        EXPECT_LE(r.costed.quads, 17u);
    }
}

}  // namespace
}  // namespace zen::rendertest
