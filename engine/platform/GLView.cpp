// GLView — the drawing surface over a PlatformWindow backend, and the fixed-width design policy.
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/PlatformWindow.h"

namespace zen {

namespace {
// Opens a backend window from process-wide defaults, feeds its events to an input router and
// converts between design points and frame pixels. Defaults have to be set before create(), which
// reads them once for the new view. The sizing methods build on each other: frame size and design
// width give the visible size, a scene height may override it as the shown size, and scale,
// viewport and touch mapping follow from that. They recompute on each call, so a resize needs no
// cached value refreshed.
struct ViewDefaults {
    GLContextAttrs attrs;
    ViewOptions options;
};

// Built on first use and never deleted, so the reference stays valid even while other statics are
// destroyed at exit.
ViewDefaults& defaults() {
    static ViewDefaults* d = new ViewDefaults();
    return *d;
}
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    defaults().attrs = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return defaults().attrs;
}
void GLView::setDefaultOptions(const ViewOptions& options) {
    defaults().options = options;
}
const ViewOptions& GLView::getDefaultOptions() {
    return defaults().options;
}

// The window is opened before the view is allocated, so either failure returns null with no
// half-built view to undo.
GLView* GLView::create(const std::string& viewName) {
    const ViewOptions& options = defaults().options;
    std::unique_ptr<PlatformWindow> window = createPlatformWindow(options.backend);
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
    // Both handlers capture the raw view pointer, which holds because the view owns the router
    // that stores them.
    view->router_->setResizeHandler([view](int w, int h) { view->onFrameResized(w, h); });
    view->router_->setTextInputHandler([view](bool on) {
        if (view->window_) view->window_->setTextInput(on);
    });
    return autoreleased(view);
}

GLView::~GLView() {
    // The router goes first because its handlers reach back into the view and its window.
    router_.reset();
    window_.reset();
}

Size GLView::getFrameSize() const {
    if (!window_) return {};
    return Size(static_cast<float>(window_->frameWidth()), static_cast<float>(window_->frameHeight()));
}

// A rejected size leaves the previous one in force; getScale() later divides by this width.
void GLView::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        ZLOG_ERROR("GLView", "design resolution %gx%g ignored", width, height);
        return;
    }
    design_ = Size(width, height);
}

void GLView::setVisibleHeightRange(float minHeight, float maxHeight) {
    // A zero maximum means unbounded, so 1200..0 is accepted, while 1600..1400 is refused whole
    // and the old range stays.
    if (minHeight < 0 || maxHeight < 0 || (maxHeight > 0 && minHeight > maxHeight)) {
        ZLOG_ERROR("GLView", "visible height range %g..%g ignored", minHeight, maxHeight);
        return;
    }
    minVisibleHeight_ = minHeight;
    maxVisibleHeight_ = maxHeight;
}

Size GLView::getVisibleSize() const {
    const Size frame = getFrameSize();
    if (frame.width <= 0 || frame.height <= 0) return design_;
    // With design width 2048, a 1920x1080 frame gives 1080 * 2048 / 1920 = 1152 points; a minimum
    // of 1536 would raise that to 1536.
    float height = frame.height * design_.width / frame.width;
    if (maxVisibleHeight_ > 0) height = std::min(height, maxVisibleHeight_);
    if (minVisibleHeight_ > 0) height = std::max(height, minVisibleHeight_);
    return Size(design_.width, height);
}

Size GLView::getShownSize() const {
    // A scene height is used as it stands, without the allowed range being applied again.
    return sceneHeight_ > 0 ? Size(design_.width, sceneHeight_) : getVisibleSize();
}

Vec2 GLView::getVisibleOrigin() const {
    return Vec2(0, 0);
}

float GLView::getScale() const {
    const Size frame = getFrameSize();
    if (frame.width <= 0 || frame.height <= 0) return 1.0f;
    const Size visible = getShownSize();
    // The smaller ratio lets both sides fit: 2048x1536 points in 1920x1080 pixels gives
    // min(0.9375, 0.703125) = 0.703125.
    return std::min(frame.width / visible.width, frame.height / visible.height);
}

Rect GLView::getViewportRect() const {
    const Size frame = getFrameSize();
    if (frame.width <= 0 || frame.height <= 0) return Rect();
    const Size visible = getShownSize();
    const float scale = getScale();
    // Whole pixels, never wider than the frame; the side that fits fills the frame exactly.
    const float w = std::min(frame.width, std::round(visible.width * scale));
    const float h = std::min(frame.height, std::round(visible.height * scale));
    // In that case the area is 1440x1080 at x = 240; flooring puts an odd spare pixel on the right
    // or top.
    return Rect(std::floor((frame.width - w) / 2), std::floor((frame.height - h) / 2), w, h);
}

Vec2 GLView::pixelToPoint(float px, float py) const {
    const Rect viewport = getViewportRect();
    if (viewport.size.width <= 0 || viewport.size.height <= 0) return Vec2(px, py);
    const Size visible = getShownSize();
    const float frameHeight = getFrameSize().height;
    const float x = (px - viewport.origin.x) * visible.width / viewport.size.width;
    // Subtracting from the frame height flips y, since window rows count down and design points
    // count up.
    const float y = (frameHeight - py - viewport.origin.y) * visible.height / viewport.size.height;
    const Vec2 origin = getVisibleOrigin();
    // With a 1440-wide viewport at x = 240, pixel 960 maps to 1024, and pixel 100 comes out
    // negative and clamps to 0.
    return Vec2(origin.x + std::clamp(x, 0.0f, visible.width), origin.y + std::clamp(y, 0.0f, visible.height));
}

// Also returns false when there is no window, so a loop driven by it ends.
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

bool GLView::isFullscreen() const {
    return window_ && window_->isFullscreen();
}

bool GLView::isOffscreen() const {
    return window_ && window_->isOffscreen();
}

void GLView::onFrameResized(int width, int height) {
    // The renderer, the viewport and the touch mapping read the frame size live; only note it here.
    ZLOG_DEBUG("GLView", "frame resized to %dx%d pixels", width, height);
}

}  // namespace zen
