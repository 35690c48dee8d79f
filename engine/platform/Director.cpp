// Director — the one frame loop driver: scene changes, actions, scheduler, main-thread queue,
// render, autorelease pool. The caller (the application loop) polls events before drawFrame and
// presents the picture (GLView::swapBuffers) after it.
#include "engine/platform/Director.h"

#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Scene.h"

namespace zen {

namespace {
// Design size used while no view exists (tests that build nodes without a window).
constexpr Size kDefaultDesignSize{2048, 1536};
}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes released by static destructors at exit still reach its services.
    static Director* director = new Director();
    return director;
}

namespace {
// Made with the program, so the engine's services are installed before any node exists.
[[maybe_unused]] Director* const gMadeAtStart = Director::getInstance();
}  // namespace

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
    EngineServices::install(this);
}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    view_ = view;
    if (view_ && !renderer_) renderer_ = std::make_unique<Renderer>();
    Renderer::setScreen(view_, renderer_.get());
}

void Director::setContentScaleFactor(float scale) {
    contentScale_ = scale;
    TextureCache::setContentScaleFactor(scale);
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : kDefaultDesignSize;
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ZLOG_ERROR("Director", "runWithScene with a null scene");
        return;
    }
    if (running_) {
        ZLOG_WARN("Director", "runWithScene while a scene runs; replacing it at the next frame");
        replaceScene(scene);
        return;
    }
    running_ = scene;
    if (view_) view_->setSceneVisibleHeight(running_->getContentSize().height);
    running_->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ZLOG_ERROR("Director", "replaceScene with a null scene");
        return;
    }
    if (scene == next_) return;
    if (scene == running_ && !next_) return;
    RefPtr<Scene> incoming(scene);
    if (RefPtr<Scene> dropped = std::move(next_)) {
        // A replacement that never ran: stop what it registered so its nodes can go.
        if (dropped.get() != running_.get()) dropped->cleanup();
    }
    next_ = std::move(incoming);
}

void Director::setNextScene() {
    if (!next_) return;
    RefPtr<Scene> old = std::move(running_);
    running_ = std::move(next_);
    if (old && old.get() != running_.get()) {
        old->onExit();
        old->cleanup();
        old.reset();
    } else if (old) {
        return;  // the same scene again: keep it running (the extra hold goes with `old`)
    }
    // The frame shows the area the scene was laid out for, whatever the window did meanwhile.
    if (view_) view_->setSceneVisibleHeight(running_->getContentSize().height);
    running_->onEnter();
}

void Director::setOverlayNode(Node* node) {
    if (node == overlay_) return;
    RefPtr<Node> incoming(node);
    if (RefPtr<Node> old = std::move(overlay_)) {
        old->onExit();
        old->cleanup();
    }
    overlay_ = std::move(incoming);
    if (overlay_) overlay_->onEnter();
}

void Director::startAnimation() {
    animating_ = true;
}

void Director::drawFrame(float dt) {
    if (!animating_) return;
    dt_ = dt;
    setNextScene();
    actionManager_->update(dt);
    scheduler_->update(dt);
    MainThreadQueue::instance().drain();
    if (renderingEnabled_ && view_ && renderer_ && (running_ || overlay_)) {
        Size visible = view_->getShownSize();
        Vec2 origin = getVisibleOrigin();
        renderer_->setProjection(Mat4::orthographic(origin.x, origin.x + visible.width, origin.y,
                                                    origin.y + visible.height, -1024.0f, 1024.0f));
        // The whole frame, bars included, is cleared; the scene then draws inside the viewport.
        // Without bars the clear waits for the scene's pass, which leaves it out when the scene's
        // opaque pictures hide every pixel.
        const Color4F barColor = running_ ? running_->getBarColor() : Color4F(0, 0, 0, 1);
        const Rect viewport = view_->getViewportRect();
        const Size frame = view_->getFrameSize();
        const bool noBars = viewport.origin.x <= 0 && viewport.origin.y <= 0 && viewport.size.width >= frame.width &&
                            viewport.size.height >= frame.height;
        renderer_->beginFrame();
        noBars ? renderer_->clearWithNextRender(barColor) : renderer_->clear(barColor);
        if (running_) {
            VisitContext context;
            running_->visit(*renderer_, context);
            renderer_->render();
        }
        if (InputRouter* router = view_->getInputRouter()) {
            // The keyboard / pad focus ring, over the scene and under message boxes.
            VisitContext context;
            router->focus().ringNode()->visit(*renderer_, context);
            renderer_->render();
        }
        if (overlay_ && overlay_->isVisible()) {
            // A pass of its own: whatever global z the scene uses, the overlay lands on top.
            VisitContext context;
            overlay_->visit(*renderer_, context);
            renderer_->render();
        }
        renderer_->finishPendingClear();
        finishPendingRenderTargetWork();
        renderer_->endFrame();
    } else {
        // Snapshots asked for this frame still finish this frame, drawn or not, so a game runs the
        // same steps with and without a picture (a replay is checked without one).
        finishPendingRenderTargetWork();
    }
    AutoreleasePool::instance().drain();
    ++frames_;
    TextureCache::setFrameNumber(frames_);
}

void Director::reset() {
    setOverlayNode(nullptr);
    if (RefPtr<Scene> pending = std::move(next_)) {
        if (pending.get() != running_.get()) pending->cleanup();
    }
    if (RefPtr<Scene> scene = std::move(running_)) {
        scene->onExit();
        scene->cleanup();
    }
    actionManager_->removeAll();
    scheduler_->unscheduleAll();
    if (dispatcher_) dispatcher_->removeAllEventListeners();
    MainThreadQueue::instance().clear();
    AutoreleasePool::instance().drain();
    // GL objects go while the view's context still exists.
    SpriteFrameCache::instance().removeSpriteFrames();
    TextureCache::instance().shutdown();
    AutoreleasePool::instance().drain();
    Renderer::setScreen(nullptr, nullptr);
    renderer_.reset();
    view_.reset();
    interval_ = 1.0 / 60.0;
    setContentScaleFactor(1.0f);
    animating_ = true;
    renderingEnabled_ = true;
    quitRequested_ = false;
    frames_ = 0;
    TextureCache::setFrameNumber(frames_);
    dt_ = 0;
}

}  // namespace zen
