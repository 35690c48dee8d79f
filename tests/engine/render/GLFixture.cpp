// GLFixture — see GLFixture.h. Each test boots its own offscreen view and resets the director after.
#include "GLFixture.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Program.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/storage/FileUtils.h"

namespace zen::rendertest {

// Gives a render test a GLES 2 context, draws node trees into it and reads the colours back. SetUp
// opens the view, hands it to the director and then takes the renderer from there; TearDown resets
// the director and puts back the default options and the log sink. A test calls renderScene before
// pixel, builds its textures from pictureOf and compares colours with near.
void GLFixture::SetUp() {
    // Other suites may have left a booted app behind: start from a clean director.
    Director* director = Director::getInstance();
    if (director->getOpenGLView()) director->reset();
    // Taken before the first ASSERT: GoogleTest runs TearDown even when SetUp stops at one, and
    // TearDown puts these back.
    savedOptions_ = GLView::getDefaultOptions();
    ViewOptions options;
    options.backend = backend;
    options.frameWidth = kSize;
    options.frameHeight = kSize;
    options.title = "render-tests";
    GLView::setDefaultOptions(options);
    GLView* view = GLView::create("render-tests");
    ASSERT_NE(view, nullptr) << "the " << backend << " backend could not open a GLES 2 context";
    director->setOpenGLView(view);
    view->setDesignResolutionSize(kSize, kSize);  // one point per pixel
    director->setContentScaleFactor(1.0f);
    renderer_ = director->getRenderer();
    ASSERT_NE(renderer_, nullptr);
    FileUtils::instance().setSearchPaths({std::string(ZORVANE_FIXTURE_DIR) + "/render/"});
    // The process id and test name keep runs side by side apart; the final slash lets a file name
    // be appended directly.
    tempDir =
        (std::filesystem::temp_directory_path() / ("zen-render-" + std::to_string(getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string() +
        "/";
    std::filesystem::remove_all(tempDir);
    FileUtils::instance().setWritablePath(tempDir);
    // The sink holds this, so TearDown has to replace it before the fixture is destroyed.
    setLogSink([this](LogLevel level, const std::string& tag, const std::string& message) {
        if (level >= LogLevel::Warning) logs.push_back(tag + ": " + message);
    });
    renderer_->setupScreen();
}

void GLFixture::TearDown() {
    // Loads still under way must finish before the reset takes the caches down.
    TextureCache::instance().waitForAsyncLoads();
    Director::getInstance()->reset();  // caches, queue, renderer and view
    renderer_ = nullptr;
    GLView::setDefaultOptions(savedOptions_);
    setLogSink({});
    std::filesystem::remove_all(tempDir);
}

void GLFixture::renderScene(Node* root) {
    renderer_->clear(Color4F(0, 0, 0, 1));
    VisitContext context;
    context.parentTransformDirty = true;
    root->visit(*renderer_, context);
    // The visit only queues drawing; the GL work happens here, so pixels are worth reading only
    // afterwards.
    renderer_->render();
}

Pixel GLFixture::pixel(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Pixel{p[0], p[1], p[2], p[3]};
}

Image pictureOf(int w, int h, const std::function<Color4(int, int)>& fill) {
    Image image;
    image.width = w;
    image.height = h;
    // Widening w first makes the whole product size_t, so a large picture does not overflow int.
    image.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4 c = fill(x, y);
            // Rows follow each other without padding: in a picture 8 wide, pixel (2, 1) starts at
            // byte (8 + 2) * 4 = 40.
            uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return image;
}

::testing::AssertionResult near(const Pixel& a, const Pixel& e, int tolerance) {
    // The limit is inclusive and alpha counts too: with tolerance 3, 252 passes for 255 and 251
    // does not.
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance &&
        std::abs(a.a - e.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << a.r << "," << a.g << "," << a.b << "," << a.a << ") want ("
                                         << e.r << "," << e.g << "," << e.b << "," << e.a << ")";
}

}  // namespace zen::rendertest
