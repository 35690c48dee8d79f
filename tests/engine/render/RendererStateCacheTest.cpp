// The backend keeps its pipeline (blending, buffers, attribute arrays) from one render to the next:
// the pictures must stay right when another renderer drew in between, when raw GL changed the
// state and said so, and when a custom command bound things of its own; and a second render of
// the same scene must need fewer GL calls than the first.
#include <GLES2/gl2.h>

#include "GLFixture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace zen::rendertest {
namespace {

class RendererStateCacheTest : public GLFixture {
protected:
    // A red square on the left half, a blue one on the right, both opaque.
    Node* twoSquares() {
        Node* root = Node::create();
        for (int i = 0; i < 2; ++i) {
            auto* square = ColorLayer::create(i == 0 ? Color4(255, 0, 0, 255) : Color4(0, 0, 255, 255), 32, 32);
            square->setPosition(float(32 * i), 16);
            root->addChild(square);
        }
        return root;
    }
    void expectSquares() {
        EXPECT_TRUE(near(pixel(10, 30), Pixel{255, 0, 0, 255}));
        EXPECT_TRUE(near(pixel(50, 30), Pixel{0, 0, 255, 255}));
        EXPECT_TRUE(near(pixel(30, 60), Pixel{0, 0, 0, 255}));
    }
};

TEST_F(RendererStateCacheTest, ASecondRenderOfTheSameSceneSendsFewerCalls) {
    Node* root = twoSquares();
    renderScene(root);
    const unsigned first = renderer().getStats().glCalls;
    renderScene(root);
    const unsigned second = renderer().getStats().glCalls;
    expectSquares();
    EXPECT_GT(first, 0u);
    EXPECT_LT(second, first);
}

TEST_F(RendererStateCacheTest, PicturesStayRightWhenOthersChangeTheStateInBetween) {
    Node* root = twoSquares();
    struct Case {
        const char* name;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"another renderer drew and went away, taking its buffers",
         [&] {
             Renderer other;  // on the same context, with buffers of its own
             VisitContext context;
             context.parentTransformDirty = true;
             auto* green = ColorLayer::create(Color4(0, 255, 0, 255), 8, 8);
             green->visit(other, context);
             other.render();
         }},
        {"raw GL, then invalidated",
         [&] {
             glBindBuffer(GL_ARRAY_BUFFER, 0);
             glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
             glDisableVertexAttribArray(1);
             glBlendFunc(GL_ZERO, GL_ONE);
             renderer().invalidateStateCache();
         }},
    };
    renderScene(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.between();
        renderScene(root);
        expectSquares();
    }
}

TEST_F(RendererStateCacheTest, ACustomCommandMayBindTexturesAndProgramsOfItsOwn) {
    Node* root = twoSquares();
    Texture2D* other = renderer().getWhiteTexture();
    renderScene(root);
    renderer().clear(Color4F(0, 0, 0, 1));
    VisitContext context;
    context.parentTransformDirty = true;
    root->visit(renderer(), context);
    renderer().addCustomCommand(0.5f, [other] {
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        (void)other;
    });
    // Drawn after the custom command: needs its texture and program set again.
    auto* late = ColorLayer::create(Color4(0, 255, 0, 255), 8, 8);
    late->setGlobalZOrder(1);
    late->setPosition(0, 0);
    late->visit(renderer(), context);
    renderer().render();
    expectSquares();
    EXPECT_TRUE(near(pixel(4, 4), Pixel{0, 255, 0, 255}));
}

}  // namespace
}  // namespace zen::rendertest
