// UiGLFixture — offscreen GL context, director reset, log capture and touch injection.
#include "UiGLFixture.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/platform/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"

namespace zen::test {

namespace {

// Provides what the UI tests share: a GL context, a reset director, a recorded log, a temporary
// folder and injected touches. The window and context are created once and kept for the whole
// process, while the rest is set up before each test and undone after it. The public touch helpers
// all lead to dispatch(), which keeps one Touch per id from its beginning to its end and hands it
// to the director's event dispatcher.
struct SharedContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The static is filled on the first call only. If a step fails, the context stays null and is not
// tried again, so every later SetUp stops at its first assertion.
SharedContext& sharedContext() {
    static SharedContext shared = [] {
        SharedContext s;
        // The 0 means an existing value is kept, so a driver chosen in the environment wins. It
        // has to be set before SDL's video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return s;
        // SDL reads these attributes when the window and context are created, so they must come
        // first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        s.window = SDL_CreateWindow("ui-tests", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (s.window) s.context = SDL_GL_CreateContext(s.window);
        return s;
    }();
    return shared;
}

std::vector<std::string> savedSearchPaths;

}  // namespace

void UiGLTest::SetUp() {
    SharedContext& gl = sharedContext();
    ASSERT_NE(gl.context, nullptr) << "no GLES 2.0 context on the offscreen driver: " << SDL_GetError();
    SDL_GL_MakeCurrent(gl.window, gl.context);
    Director::getInstance()->reset();
    // The sink writes into this test object, so TearDown has to remove it before the object goes
    // away.
    setLogSink([this](LogLevel, const std::string& tag, const std::string& message) {
        logs_.push_back(tag + ": " + message);
    });
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/zen-ui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tempDir_ = pattern;
    savedSearchPaths = FileUtils::instance().getSearchPaths();
    FileUtils::instance().addSearchPath(tempDir_, true);
    renderer_ = std::make_unique<Renderer>();
}

void UiGLTest::TearDown() {
    // Touches that a test began but never ended are still owned here.
    for (Touch* t : touches_)
        if (t) t->release();
    touches_.clear();
    Director::getInstance()->reset();
    // Freed while the GL context still exists, since that outlives the single tests.
    renderer_.reset();
    setLogSink(nullptr);
    FileUtils::instance().setSearchPaths(savedSearchPaths);
    // With an error code, a folder that cannot be deleted does not throw and so does not fail the
    // test.
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
}

Scene* UiGLTest::runScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    return scene;
}

void UiGLTest::frame(float dt) {
    Director::getInstance()->drawFrame(dt);
}

unsigned UiGLTest::renderScene() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return 0;
    renderer_->setProjection(Mat4::orthographic(0, 2048, 0, 1536, -1024, 1024));
    VisitContext context;
    scene->visit(*renderer_, context);
    renderer_->render();
    return renderer_->getStats().drawCalls;
}

void UiGLTest::dispatch(int phase, int id, Vec2 p) {
    // The id is used as an index and must not be negative. tap() uses 99, so the first tap grows
    // the list to 100 entries, mostly null.
    if (id >= static_cast<int>(touches_.size())) touches_.resize(id + 1, nullptr);
    Touch*& touch = touches_[id];
    if (phase == 0) {
        // A second began with the same id replaces a touch that was never ended.
        if (touch) touch->release();
        touch = new Touch(id, p);
    } else if (!touch) {
        return;
    } else {
        touch->moveTo(p);
    }
    // The order must match the numbers the helpers pass: 0 began, 1 moved, 2 ended, 3 cancelled.
    static const TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                         TouchPhase::Cancelled};
    Director::getInstance()->getEventDispatcher()->dispatchTouches(kPhases[phase], {touch});
    // The reference is dropped only after the dispatch, so listeners still see a live touch while
    // they handle its end.
    if (phase >= 2) {
        touch->release();
        touch = nullptr;
    }
}

void UiGLTest::touchBegan(int id, Vec2 p) {
    dispatch(0, id, p);
}
void UiGLTest::touchMoved(int id, Vec2 p) {
    dispatch(1, id, p);
}
void UiGLTest::touchEnded(int id, Vec2 p) {
    dispatch(2, id, p);
}
void UiGLTest::touchCancelled(int id, Vec2 p) {
    dispatch(3, id, p);
}

void UiGLTest::addColourFrame(const std::string& name, int width, int height, Color4 colour) {
    Image image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the whole product is computed as size_t; 100 × 50 takes 20000
    // bytes.
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = colour.r;
        image.rgba[i + 1] = colour.g;
        image.rgba[i + 2] = colour.b;
        image.rgba[i + 3] = colour.a;
    }
    Texture2D* texture = Texture2D::createWithImage(image, 1.0f);
    ASSERT_NE(texture, nullptr);
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::createWithTexture(texture), name);
}

std::string UiGLTest::writeTempFile(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the caller uses the name.
    std::ofstream(tempDir_ + "/" + name, std::ios::binary) << content;
    return name;
}

int UiGLTest::countLogLinesWith(const std::string& text) const {
    int n = 0;
    for (const std::string& line : logs_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace zen::test
