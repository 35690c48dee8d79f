// GLFixture — see GLFixture.h. The window and context are made once per process.
#include "GLFixture.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/render/Program.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/storage/FileUtils.h"

namespace zen::test {

namespace {

SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;

void openContext() {
    if (gContext) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    gWindow = SDL_CreateWindow("render-tests", 0, 0, GLFixture::kSize, GLFixture::kSize, SDL_WINDOW_OPENGL);
    ASSERT_NE(gWindow, nullptr) << SDL_GetError();
    gContext = SDL_GL_CreateContext(gWindow);
    ASSERT_NE(gContext, nullptr) << SDL_GetError();
}

}  // namespace

void GLFixture::SetUp() {
    // Other suites may have left a booted app behind: start from a clean director.
    if (Director::getInstance()->getOpenGLView()) Director::getInstance()->reset();
    openContext();
    ASSERT_EQ(SDL_GL_MakeCurrent(gWindow, gContext), 0) << SDL_GetError();
    Director::getInstance()->setContentScaleFactor(1.0f);
    FileUtils::instance().setSearchPaths({std::string(ZORVANE_FIXTURE_DIR) + "/render/"});
    tempDir =
        (std::filesystem::temp_directory_path() / ("zen-render-" + std::to_string(getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string() +
        "/";
    std::filesystem::remove_all(tempDir);
    FileUtils::instance().setWritablePath(tempDir);
    setLogSink([this](LogLevel level, const std::string& tag, const std::string& message) {
        if (level >= LogLevel::Warning) logs.push_back(tag + ": " + message);
    });
    renderer_ = new Renderer();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
    renderer_->setProjection(Mat4::orthographic(0, kSize, 0, kSize, -1024, 1024));
}

void GLFixture::TearDown() {
    TextureCache::instance().waitForAsyncLoads();
    MainThreadQueue::instance().clear();
    AutoreleasePool::instance().drain();
    SpriteFrameCache::instance().removeSpriteFrames();
    TextureCache::instance().shutdown();
    AutoreleasePool::instance().drain();
    delete renderer_;
    renderer_ = nullptr;
    setLogSink({});
    std::filesystem::remove_all(tempDir);
}

void GLFixture::renderScene(Node* root) {
    renderer_->clear(Color4F(0, 0, 0, 1));
    VisitContext context;
    context.parentTransformDirty = true;
    root->visit(*renderer_, context);
    renderer_->render();
}

Pixel GLFixture::pixel(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Pixel{p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(const Pixel& a, const Pixel& e, int tolerance) {
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance &&
        std::abs(a.a - e.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << a.r << "," << a.g << "," << a.b << "," << a.a << ") want ("
                                         << e.r << "," << e.g << "," << e.b << "," << e.a << ")";
}

}  // namespace zen::test
