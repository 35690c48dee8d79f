// Quads that cannot change a pixel (all-zero colour, default program, a blend that keeps the
// destination) are dropped before they cost fill; anything that could still write stays.
#include <functional>

#include "GLFixture.h"
#include "engine/render/Program.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

class InvisibleQuadTest : public GLFixture {};

// A custom node that queues one quad over the whole frame with a given colour and blend.
class CoverNode : public Node {
public:
    CoverNode(uint8_t rgba, BlendFunc blend, ProgramState* state) : rgba_(rgba), blend_(blend) {
        setProgramState(state);
    }
    void draw(Renderer& renderer, const AffineTransform&) override {
        Quad q{};
        const float s = GLFixture::kSize;
        q.bl.x = 0, q.bl.y = 0, q.br.x = s, q.br.y = 0, q.tl.x = 0, q.tl.y = s, q.tr.x = s, q.tr.y = s;
        for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            v->r = v->g = v->b = v->a = rgba_;
            v->u = v->v = 0.5f;
        }
        renderer.addQuads(0, renderer.getWhiteTexture(), getProgramState(), blend_, &q, 1);
    }

private:
    uint8_t rgba_;
    BlendFunc blend_;
};

TEST_F(InvisibleQuadTest, OnlyQuadsThatWriteNothingAreDropped) {
    RefPtr<ProgramState> own(ProgramState::create(Program::positionTextureColor()));
    const BlendFunc replace{1 /*GL_ONE*/, 0 /*GL_ZERO*/};
    struct Case {
        const char* name;
        std::function<Node*()> cover;
        unsigned quads;  // the red layer's, plus the cover's if it draws
        Pixel expected;
    };
    const std::vector<Case> cases = {
        {"colour layer at opacity 0",
         [] {
             auto* l = ColorLayer::create(Color4(255, 255, 255, 255), kSize, kSize);
             l->setOpacity(0);
             return l;
         },
         1, Pixel{255, 0, 0, 255}},
        {"colour layer at opacity 1 still draws",
         [] {
             auto* l = ColorLayer::create(Color4(0, 0, 255, 255), kSize, kSize);
             l->setOpacity(1);
             return l;
         },
         2, Pixel{254, 0, 1, 255}},
        {"zero colour, additive", [] { return autoreleased(new CoverNode(0, BlendFunc::additive(), nullptr)); }, 1,
         Pixel{255, 0, 0, 255}},
        {"zero colour replacing the destination clears it",
         [&] { return autoreleased(new CoverNode(0, replace, nullptr)); }, 2, Pixel{0, 0, 0, 0}},
        {"zero colour through a node's own program", [&] { return autoreleased(new CoverNode(0, replace, own.get())); },
         2, Pixel{0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> root(Node::create());
        root->addChild(ColorLayer::create(Color4(255, 0, 0, 255), kSize, kSize));
        root->addChild(c.cover());
        renderScene(root);
        EXPECT_EQ(renderer().getStats().quads, c.quads);
        EXPECT_TRUE(near(pixel(kSize / 2, kSize / 2), c.expected));
    }
}

}  // namespace
}  // namespace zen::rendertest
