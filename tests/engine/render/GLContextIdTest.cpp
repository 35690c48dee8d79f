// GL objects belong to the context they were made in. A context made after another was destroyed
// can get the same address and the same small GL names, so nothing may take a leftover of the old
// context (a texture, a built-in program) for one of the new one: deleting it there would destroy
// an object the new context is using, and using it would be a GL error.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Program.h"
#include "engine/render/Texture.h"

namespace zen {
namespace {

Texture2D* onePixel() {
    Image image;
    image.width = image.height = 1;
    image.rgba = {255, 0, 0, 255};
    image.premultiplied = true;
    return Texture2D::createWithImage(image, 1.0f);
}

// The window's destruction tells the registry its context is gone; forgetting the context that is
// still current stands for "destroyed, and a new one made at the same address".
TEST(GLContextId, AContextAtTheAddressOfAForgottenOneIsANewContextForItsObjects) {
    Director::getInstance()->reset();
    const ViewOptions saved = GLView::getDefaultOptions();
    ViewOptions options;
    options.backend = "offscreen";
    options.frameWidth = options.frameHeight = 64;
    GLView::setDefaultOptions(options);
    GLView* view = GLView::create("context-id-test");
    if (!view) GTEST_SKIP() << "no offscreen GL context";
    Director::getInstance()->setOpenGLView(view);

    const uint64_t before = currentGLContextId();
    ASSERT_NE(before, 0u);
    EXPECT_EQ(currentGLContextId(), before) << "stable while current";
    Texture2D* leftover = onePixel();
    ASSERT_NE(leftover, nullptr);
    leftover->retain();
    const unsigned leftoverName = leftover->getName();
    Program* oldBuiltin = Program::positionTextureColor();
    ASSERT_NE(oldBuiltin, nullptr);
    oldBuiltin->retain();

    forgetGLContext(SDL_GL_GetCurrentContext());
    EXPECT_NE(currentGLContextId(), before);
    Program* newBuiltin = Program::positionTextureColor();
    EXPECT_NE(newBuiltin, oldBuiltin) << "built-ins are made again for the new context";
    leftover->release();  // an old object: its name is not deleted in the new context
    EXPECT_TRUE(glIsTexture(leftoverName));
    oldBuiltin->release();

    glDeleteTextures(1, &leftoverName);
    Director::getInstance()->reset();
    GLView::setDefaultOptions(saved);
}

}  // namespace
}  // namespace zen
