// GLView — the drawing surface over a PlatformWindow backend, and the fixed-width design policy.
#include "engine/platform/GLView.h"

#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/PlatformWindow.h"

namespace zen {

namespace {
struct ViewDefaults {
    GLContextAttrs attrs;
    ViewOptions options;
};

ViewDefaults& defaults() {
    static ViewDefaults* d = new ViewDefaults();
    return *d;
}
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { defaults().attrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return defaults().attrs; }
void GLView::setDefaultOptions(const ViewOptions& options) { defaults().options = options; }
const ViewOptions& GLView::getDefaultOptions() { return defaults().options; }

GLView* GLView::create(const std::string& viewName) {
    const ViewOptions& options = defaults().options;
    std::unique_ptr<PlatformWindow> window(createPlatformWindow(options.backend));
    if (!window) {
        ZLOG_ERROR("GLView", "unknown window backend \"%s\"", options.backend.c_str());
        return nullptr;
    }
    if (!window->open(options, defaults().attrs)) {
        ZLOG_ERROR("GLView", "cannot open the %s surface for view %s", options.backend.c_str(), viewName.c_str());
        return nullptr;
    }
    GLView* view = new GLView();
    view->name_ = viewName;
    view->window_ = std::move(window);
    view->router_ = std::make_unique<InputRouter>(view);
    view->router_->setResizeHandler([view](int w, int h) { view->onFrameResized(w, h); });
    return autoreleased(view);
}

GLView::~GLView() {
    router_.reset();
    window_.reset();
}

Size GLView::getFrameSize() const {
    if (!window_) return {};
    return Size(static_cast<float>(window_->frameWidth()), static_cast<float>(window_->frameHeight()));
}

void GLView::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        ZLOG_ERROR("GLView", "design resolution %gx%g ignored", width, height);
        return;
    }
    design_ = Size(width, height);
}

Size GLView::getVisibleSize() const {
    const Size frame = getFrameSize();
    if (frame.width <= 0 || frame.height <= 0) return design_;
    return Size(design_.width, frame.height * design_.width / frame.width);
}

Vec2 GLView::getVisibleOrigin() const { return Vec2(0, 0); }

float GLView::getScale() const {
    const Size frame = getFrameSize();
    if (frame.width <= 0) return 1.0f;
    return frame.width / design_.width;
}

Vec2 GLView::pixelToPoint(float px, float py) const {
    const float scale = getScale();
    const float frameHeight = getFrameSize().height;
    return Vec2(px / scale, (frameHeight - py) / scale);
}

bool GLView::pollEvents() {
    if (!window_) return false;
    window_->pumpEvents(*router_);
    return !router_->isQuitRequested();
}

void GLView::swapBuffers() {
    if (window_) window_->swap();
}

void GLView::setFullscreen(bool fullscreen) {
    if (window_) window_->setFullscreen(fullscreen);
}

bool GLView::isOffscreen() const { return window_ && window_->isOffscreen(); }

void GLView::onFrameResized(int width, int height) {
    // The renderer and the policy read the frame size live; only note it here.
    ZLOG_DEBUG("GLView", "frame resized to %dx%d pixels", width, height);
}

}  // namespace zen
