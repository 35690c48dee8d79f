// Sprites on screen: where the transform puts them, flips, tint and opacity, draw order, frames that
// are trimmed or rotated inside their sheet, and how quads are batched into draw calls.
#include <GLES2/gl2.h>

#include <functional>

#include "GLFixture.h"
#include "engine/render/Program.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

// Sprites are placed in a small scene, rendered for real, and checked by sampling pixels or by
// reading the renderer's batch counters. Most tests walk a table whose cases hold a name for the
// failure trace, a function that builds or alters the scene, and the expected result; each case
// gets a fresh root so nothing carries over. Tests that use sheet frames load sheet.plist into the
// shared SpriteFrameCache first, since frames are then created by name. Sample coordinates start
// at the bottom-left of the frame, so a larger y is higher on screen.
const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Pixel kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255};

// One sample of the rendered frame. Black probes sit outside the picture and check where it ends.
struct Probe {
    int x, y;
    Pixel expected;
};

// The setup function changes a new quad.png sprite before it joins the scene, and the probes are
// then read from that one frame.
struct PlacementCase {
    const char* name;
    std::function<void(Sprite*)> setup;
    std::vector<Probe> probes;
};

class SpriteDrawTest : public GLFixture {};

// quad.png is 8×8: red top-left, green top-right, blue bottom-left, white bottom-right.
TEST_F(SpriteDrawTest, QuadrantsLandWhereTheTransformSays) {
    // The first case shows how probes are worked out: an 8×8 sprite centred on (20, 30) covers x
    // 16..24 and y 26..34. Pixel (17, 33) is then in the top-left red quadrant, while x 15 and x
    // 24 are the first pixels outside on either side.
    const std::vector<PlacementCase> cases = {
        {"centred on its position",
         [](Sprite* s) { s->setPosition(20, 30); },
         {{17, 33, kRed}, {22, 33, kGreen}, {17, 27, kBlue}, {22, 27, kWhite}, {15, 30, kBlack}, {24, 30, kBlack}}},
        {"anchor at the lower-left corner",
         [](Sprite* s) {
             // With a zero anchor the position is the lower-left corner, so the box is x 40..48
             // and y 10..18, and x 39 is just outside.
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(40, 10);
         },
         {{41, 17, kRed}, {46, 17, kGreen}, {41, 11, kBlue}, {46, 11, kWhite}, {39, 12, kBlack}}},
        {"scaled twice",
         [](Sprite* s) {
             s->setPosition(32, 32);
             // Scaling works about the centred anchor, so the box grows evenly to 24..40 on both
             // axes.
             s->setScale(2);
         },
         {{25, 38, kRed}, {38, 38, kGreen}, {25, 25, kBlue}, {38, 25, kWhite}, {23, 32, kBlack}, {41, 32, kBlack}}},
        {"rotated 90 degrees clockwise",
         [](Sprite* s) {
             s->setPosition(32, 32);
             // Positive angles turn clockwise: the red top-left quadrant moves to the top right,
             // and the blue bottom-left one takes its place.
             s->setRotation(90);
         },
         {{34, 34, kRed}, {34, 29, kGreen}, {29, 29, kWhite}, {29, 34, kBlue}}},
        {"flipped in x",
         [](Sprite* s) {
             s->setPosition(32, 32);
             // The flip mirrors the picture inside its box; the box itself stays at 28..36.
             s->setFlippedX(true);
         },
         {{29, 34, kGreen}, {34, 34, kRed}, {29, 29, kWhite}, {34, 29, kBlue}}},
        {"flipped in y",
         [](Sprite* s) {
             s->setPosition(32, 32);
             s->setFlippedY(true);
         },
         {{29, 34, kBlue}, {34, 34, kWhite}, {29, 29, kRed}, {34, 29, kGreen}}},
        {"larger content size does not stretch",
         [](Sprite* s) {
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(10, 10);
             // The content size widens the node's box to 10..50, but the picture stays 8×8 at the
             // lower-left corner. Pixel (20, 20) is inside the box and must remain background.
             s->setContentSize(Size(40, 40));
         },
         {{11, 17, kRed}, {16, 11, kWhite}, {20, 20, kBlack}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> root(Node::create());
        Sprite* sprite = Sprite::create("quad.png");
        ASSERT_NE(sprite, nullptr);
        c.setup(sprite);
        root->addChild(sprite);
        renderScene(root);
        for (const Probe& p : c.probes) EXPECT_TRUE(near(pixel(p.x, p.y), p.expected)) << "at " << p.x << "," << p.y;
    }
}

// The parent draws nothing itself, so its opacity can only show through the child. Scaled to 32
// pixels, the sprite covers 16..48 on both axes, which puts (40, 24) in the white quadrant and
// (24, 40) in the red one. The wider tolerance leaves room for rounding in the colour
// multiplications.
TEST_F(SpriteDrawTest, TintAndOpacityArePremultipliedAndCascade) {
    RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    parent->setOpacity(128);
    root->addChild(parent);
    Sprite* sprite = Sprite::create("quad.png");
    sprite->setPosition(32, 32);
    sprite->setScale(4);
    sprite->setColor(Color3(255, 128, 0));
    parent->addChild(sprite);
    renderScene(root);
    // White texel × (1, 0.5, 0) at half opacity over black.
    EXPECT_TRUE(near(pixel(40, 24), Pixel{128, 64, 0, 255}, 4));
    // Red texel keeps its red, scaled by the opacity; no green leaks from the tint.
    EXPECT_TRUE(near(pixel(24, 40), Pixel{128, 0, 0, 255}, 4));
}

TEST_F(SpriteDrawTest, GlobalZThenLocalZThenInsertionDecideWhatIsOnTop) {
    // Every square covers 27..37 on both axes, so the pixel at (32, 32) shows whichever was drawn
    // last.
    const auto square = [](const Color3& c) {
        ColorLayer* layer = ColorLayer::create(Color4(c, 255), 10, 10);
        layer->setPosition(27, 27);
        return layer;
    };
    struct Case {
        const char* name;
        std::function<void(Node*)> build;
        Pixel top;
    };
    const std::vector<Case> cases = {
        {"later sibling on top",
         [&](Node* root) {
             root->addChild(square({255, 0, 0}));
             root->addChild(square({0, 0, 255}));
         },
         kBlue},
        {"higher local z on top",
         [&](Node* root) {
             // Red is added first, so insertion order alone would put blue on top.
             root->addChild(square({255, 0, 0}), 2);
             root->addChild(square({0, 0, 255}), 1);
         },
         kRed},
        {"higher global z wins over visit order",
         [&](Node* root) {
             Node* red = square({255, 0, 0});
             // Blue has both the higher local z and the later insertion; the global z must outrank
             // the two together.
             red->setGlobalZOrder(5);
             root->addChild(red);
             root->addChild(square({0, 0, 255}), 3);
         },
         kRed},
        {"negative local z child is drawn under its parent",
         [&](Node* root) {
             Node* blue = square({0, 0, 255});
             root->addChild(blue);
             Node* red = ColorLayer::create(Color4(255, 0, 0, 255), 10, 10);
             // The child sits at its parent's origin with the same size, so it is fully hidden if
             // it is drawn first, as a negative local z demands.
             blue->addChild(red, -1);
         },
         kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> root(Node::create());
        c.build(root);
        renderScene(root);
        EXPECT_TRUE(near(pixel(32, 32), c.top));
    }
}

TEST_F(SpriteDrawTest, TrimmedAndRotatedFramesShowTheOriginalPicture) {
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
    ASSERT_TRUE(SpriteFrameCache::instance().isSheetLoaded("sheet.plist"));

    // trimmed.png: 16×16 original, yellow 6×4 at 8 from the left and 2 from the top.
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    // The size is that of the untrimmed picture, not the 6×4 region kept in the sheet, so layout
    // does not depend on trimming.
    EXPECT_EQ(trimmed->getContentSize(), Size(16, 16));
    RefPtr<Node> root(Node::create());
    trimmed->setPosition(32, 32);  // box 24..40
    root->addChild(trimmed);
    renderScene(root);
    // The yellow region starts 8 from the left edge at 24 and ends 2 below the top edge at 40,
    // which gives x 32..38 and y 34..38.
    EXPECT_TRUE(near(pixel(33, 37), kYellow));
    EXPECT_TRUE(near(pixel(37, 35), kYellow));
    EXPECT_TRUE(near(pixel(31, 36), kBlack));  // left of the trimmed region
    EXPECT_TRUE(near(pixel(35, 33), kBlack));  // below it
    EXPECT_TRUE(near(pixel(35, 39), kBlack));  // above it

    // Mirroring has to move the trim offset too: the 8 free pixels are now on the right, so the
    // region spans 40 - 8 - 6 = 26 to 32. Flipping only the texture coordinates would leave yellow
    // at (35, 36).
    trimmed->setFlippedX(true);  // mirrored inside the box: x 26..32
    renderScene(root);
    EXPECT_TRUE(near(pixel(27, 36), kYellow));
    EXPECT_TRUE(near(pixel(35, 36), kBlack));

    // rotated.png: an 8×4 quadrant picture stored turned clockwise.
    root->removeAllChildren();
    Sprite* rotated = Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(rotated, nullptr);
    // The width and height are those of the upright picture, although the sheet stores it turned
    // as 4×8.
    EXPECT_EQ(rotated->getContentSize(), Size(8, 4));
    rotated->setPosition(32, 32);  // x 28..36, y 30..34
    root->addChild(rotated);
    renderScene(root);
    EXPECT_TRUE(near(pixel(29, 33), kRed));
    EXPECT_TRUE(near(pixel(34, 33), kGreen));
    EXPECT_TRUE(near(pixel(29, 30), kBlue));
    EXPECT_TRUE(near(pixel(34, 30), kWhite));
    // This is above the 8×4 box, but would be covered if the stored 4×8 shape were drawn unturned,
    // reaching y 28..36.
    EXPECT_TRUE(near(pixel(32, 35), kBlack));
}

TEST_F(SpriteDrawTest, FiveHundredSpritesOfOneSheetAreOneDrawCall) {
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
    const char* names[] = {"quad.png", "rotated.png", "trimmed.png"};
    RefPtr<Node> root(Node::create());
    // The three names take turns but share one sheet texture, so changing frames, rotation or
    // opacity must not end the batch.
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName(names[i % 3]);
        ASSERT_NE(s, nullptr);
        s->setPosition(float(i % 64), float(i / 8));
        s->setRotation(float(i * 7));
        // Opacity stays within 100..199, so no sprite becomes invisible and gets dropped from the
        // quad count.
        s->setOpacity(uint8_t(100 + i % 100));
        root->addChild(s, i % 5);  // local z reorders the visit, not the batch
    }
    // One sprite lies wholly off the frame: the hidden-fill cuts would leave it out of the count.
    renderer().setHiddenSurfaceRemoval(false);
    renderScene(root);
    // The switch belongs to the renderer, not to this scene, so it is turned back on as soon as
    // the frame is done.
    renderer().setHiddenSurfaceRemoval(true);
    EXPECT_EQ(renderer().getStats().drawCalls, 1u);
    EXPECT_EQ(renderer().getStats().quads, 500u);
    // Four vertices a quad: 500 * 4 = 2000, with corners shared by the quad's two triangles.
    EXPECT_EQ(renderer().getStats().vertices, 2000u);
}

TEST_F(SpriteDrawTest, BatchesBreakOnTextureProgramStateBlendAndGlobalZ) {
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
    // Both states wrap the same program, so a break between them shows that batches compare the
    // state object and not just the program.
    RefPtr<ProgramState> a(ProgramState::create(Program::positionTextureColor()));
    RefPtr<ProgramState> b(ProgramState::create(Program::positionTextureColor()));
    struct Case {
        const char* name;
        std::function<void(Node*)> build;
        unsigned drawCalls;
    };
    // Adds a sheet sprite and returns it, so that a case can change it in the same statement.
    // Positions do not matter here because only draw calls are counted.
    const auto frame = [](Node* root) {
        Sprite* s = Sprite::createWithSpriteFrameName("quad.png");
        root->addChild(s);
        return s;
    };
    const std::vector<Case> cases = {
        {"same everything",
         [&](Node* r) {
             frame(r);
             frame(r);
             frame(r);
         },
         1},
        {"two program states alternate",
         [&](Node* r) {
             // The two sprites using state a are not brought together across b: draw order is
             // kept, which costs three calls.
             frame(r)->setProgramState(a);
             frame(r)->setProgramState(b);
             frame(r)->setProgramState(a);
         },
         3},
        {"one shared program state",
         [&](Node* r) {
             frame(r)->setProgramState(a);
             frame(r)->setProgramState(a);
         },
         1},
        {"another texture between",
         [&](Node* r) {
             frame(r);
             // This sprite is loaded from its own file, so its texture differs from the sheet's
             // even though the frame has the same name.
             r->addChild(Sprite::create("quad.png"));
             frame(r);
         },
         3},
        {"additive blend between",
         [&](Node* r) {
             frame(r);
             // Texture and program stay the same here; the blend function alone must split the
             // batch.
             frame(r)->setBlendFunc(BlendFunc::additive());
             frame(r);
         },
         3},
        {"global z regroups the same texture",
         [&](Node* r) {
             // Both sheet sprites sort after the loose one, which stays at global z 0, and so
             // become neighbours. In visit order the textures would alternate and cost three
             // calls.
             frame(r)->setGlobalZOrder(1);
             r->addChild(Sprite::create("quad.png"));
             frame(r)->setGlobalZOrder(1);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> root(Node::create());
        c.build(root);
        renderScene(root);
        EXPECT_EQ(renderer().getStats().drawCalls, c.drawCalls);
    }
}

// Opaque white batches are drawn by the program without the vertex colour; what lands on screen
// must be exactly what the colour program draws (a program state of it forces that path), and a
// tinted or faded quad anywhere in a batch keeps the whole batch on the colour program.
TEST_F(SpriteDrawTest, WhiteBatchesDrawTheSamePixelsAsTheColourProgram) {
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
    RefPtr<ProgramState> colourProgram(ProgramState::create(Program::positionTextureColor()));
    // Builds the same 40 sprites on every call, with placement computed from the index alone, so
    // two scenes differ only in the program state. A null state leaves the choice of program to
    // the renderer.
    const auto frameOf = [](Node* root, ProgramState* state, const std::function<void(Sprite*, int)>& vary) {
        const char* names[] = {"quad.png", "rotated.png", "trimmed.png"};
        for (int i = 0; i < 40; ++i) {
            Sprite* s = Sprite::createWithSpriteFrameName(names[i % 3]);
            // Fractional positions, together with the odd angles and scales, put edges off the
            // pixel grid, where blending and texture filtering would reveal small differences
            // between the programs.
            s->setPosition(3.3f + float(i % 8) * 7.9f, 2.7f + float(i / 8) * 12.1f);
            s->setRotation(float(i * 23));
            s->setScale(0.6f + float(i % 5) * 0.35f);
            s->setProgramState(state);
            // The all-white case passes an empty function, and calling an empty std::function
            // throws.
            if (vary) vary(s, i);
            root->addChild(s);
        }
        return root;
    };
    // Copies the whole frame without any tolerance. It reads what was rendered last, so it must be
    // called before the next renderScene. A pack alignment of 1 keeps the rows free of padding, as
    // the buffer size assumes.
    const auto readAll = [] {
        std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    struct Case {
        const char* name;
        std::function<void(Sprite*, int)> vary;
    };
    const std::vector<Case> cases = {
        {"all white", {}},
        {"one tinted sprite in the batch",
         [](Sprite* s, int i) {
             // Sprite 17 is in the middle of the 40, with white sprites before and after it in the
             // same batch.
             if (i == 17) s->setColor(Color3(255, 128, 0));
         }},
        {"one faded sprite in the batch",
         [](Sprite* s, int i) {
             if (i == 30) s->setOpacity(90);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> plain(frameOf(Node::create(), nullptr, c.vary));
        renderScene(plain);
        // One call also in the tinted and faded cases: an odd sprite changes the program for the
        // batch but does not split it.
        EXPECT_EQ(renderer().getStats().drawCalls, 1u);
        const std::vector<uint8_t> fast = readAll();
        RefPtr<Node> forced(frameOf(Node::create(), colourProgram, c.vary));
        renderScene(forced);
        const std::vector<uint8_t> reference = readAll();
        size_t differing = 0;
        // Each comparison adds 0 or 1, so a failure reports how many bytes differ, alpha included,
        // instead of dumping two buffers.
        for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != reference[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(SpriteDrawTest, ProgramStateUniformsReachTheShader) {
    // Only the texture's alpha is used, so the picture's own colours cannot hide a wrong uniform.
    // The varying names must match those written by the standard vertex shader for the program to
    // link.
    const std::string fragment = R"(precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 tint;
uniform float weights[3];
void main() { gl_FragColor = vec4(tint.rgb * (weights[0] + weights[2]), 1.0) * texture2D(u_texture, v_texCoord).a; }
)";
    Program* program = Program::createWithSources(Program::standardVertexShader(), fragment, "tint-test");
    ASSERT_NE(program, nullptr);
    ProgramState* state = ProgramState::create(program);
    state->setUniformVec4("tint", Color4F(0, 1, 0, 1));
    // The middle weight is never read by the shader. The outer two add up to 0.5, giving green
    // 128; if the elements arrived shifted, the 100 would saturate the colour.
    const float weights[3] = {0.25f, 100, 0.25f};
    state->setUniformFloatArray("weights", weights, 3);
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::create("quad.png");
    s->setPosition(32, 32);
    s->setProgramState(state);
    root->addChild(s);
    renderScene(root);
    EXPECT_TRUE(near(pixel(30, 34), Pixel{0, 128, 0, 255}, 4));
}

TEST_F(SpriteDrawTest, BrokenShaderIsLoggedWithItsNameAndGivesNull) {
    // The vertex shader is the standard one, so the failure comes from the fragment source, and
    // the log must name that stage as well as the program.
    Program* program = Program::createWithSources(Program::standardVertexShader(), "void main() { oops }", "blur-x");
    EXPECT_EQ(program, nullptr);
    // Exactly one line is expected, and the fatal check also protects the logs[0] reads below.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("blur-x"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("fragment"), std::string::npos) << logs[0];
}

TEST_F(SpriteDrawTest, ParallaxChildrenFollowTheRatio) {
    RefPtr<Node> root(Node::create());
    ParallaxNode* layer = ParallaxNode::create();
    root->addChild(layer);
    Sprite* s = Sprite::create("quad.png");
    // The ratio (0, 1) ignores the layer's x and follows its y in full, and (20, 10) is the
    // child's offset.
    layer->addChild(s, 1, Vec2(0, 1), Vec2(20, 10));
    layer->setPosition(8, 14);
    renderScene(root);
    // Horizontally pinned at the offset, vertically carried with the layer.
    EXPECT_EQ(s->getPosition(), Vec2(12, 10));
    EXPECT_TRUE(near(pixel(17, 21), kBlue));  // box 16..24 × 20..28
    EXPECT_TRUE(near(pixel(22, 27), kGreen));
    layer->setPosition(8, 20);  // moved by an action between frames
    // Rendering again must pick up the new layer position without any call on the child.
    renderScene(root);
    EXPECT_EQ(s->getPosition(), Vec2(12, 10));
    // The box has moved up to y 26..34. This pixel was in the red quadrant in the first frame and
    // is now in the blue one, which shows the movement although the local position is unchanged.
    EXPECT_TRUE(near(pixel(17, 27), kBlue));
}

}  // namespace
}  // namespace zen::rendertest
