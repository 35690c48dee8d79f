// Renderer — the per-frame command queue.
//
// Quads go into one contiguous array as they are queued; consecutive quads with the same z,
// texture, program state and blend extend one command. render() turns the queue into a plan
// (RenderPlan.h: sorted, hidden fill cut, folded into batches) and has the GLES 2 backend
// (GLES2Backend.h) execute it: every vertex of the pass in one upload, one glDrawElements a batch.
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/HiddenSurface.h"
#include "engine/render/RenderPlan.h"
#include "engine/render/ScreenGeometry.h"
#include "engine/render/Texture.h"

namespace zen {

// The queue of one pass; render() takes it whole, so whatever is queued while drawing (custom
// commands, nested passes) goes into a fresh one.
struct Renderer::Queue {
    std::vector<QuadRun> commands;
    std::vector<Quad> quads;
    std::vector<std::function<void()>> customs;

    void swap(Queue& o) {
        commands.swap(o.commands);
        quads.swap(o.quads);
        customs.swap(o.customs);
    }
    void clear() {
        commands.clear();
        quads.clear();
        customs.clear();
    }
};

struct Renderer::Impl {
    explicit Impl(RenderStats& stats) : backend(stats) {}
    Queue queue;
    RenderPlan plan;  // reused for its capacity; moved out while drawing (a nested render uses this one)
    std::vector<Mat4> matrixStack{Mat4()};
    GLES2Backend backend;
    int nesting = 0;
    RefPtr<Texture2D> white;
};

namespace {

// A corner's r, g, b, a as one word.
inline uint32_t colourWord(const QuadVertex& v) {
    uint32_t w;
    std::memcpy(&w, &v.r, sizeof w);
    return w;
}

// With the default program a fragment is texture × vertex colour, so all-zero colours give zero.
// Blending zero with these destination factors leaves the target as it was: such quads (a faded-out
// full-screen flash, say) would cost a whole screen of fill for nothing.
bool writesNothing(BlendFunc blend, const Quad* quads, size_t count) {
    if (blend.dst != GL_ONE && blend.dst != GL_ONE_MINUS_SRC_ALPHA && blend.dst != GL_ONE_MINUS_SRC_COLOR) return false;
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (colourWord(q.bl) | colourWord(q.br) | colourWord(q.tl) | colourWord(q.tr)) return false;
    }
    return true;
}

std::vector<Renderer*> gLive;  // construction order
Renderer* gRendering = nullptr;
Renderer* gScreenRenderer = nullptr;
const ScreenGeometry* gScreen = nullptr;
}  // namespace

Renderer* Renderer::current() {
    if (gRendering) return gRendering;
    if (gScreenRenderer) return gScreenRenderer;
    return gLive.empty() ? nullptr : gLive.back();
}

void Renderer::setScreen(const ScreenGeometry* screen, Renderer* screenRenderer) {
    gScreen = screen;
    gScreenRenderer = screenRenderer;
}

const ScreenGeometry* Renderer::getScreen() {
    return gScreen;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>(stats_)) {
    gLive.push_back(this);
}

Renderer::~Renderer() {
    gLive.erase(std::remove(gLive.begin(), gLive.end(), this), gLive.end());
    if (gRendering == this) gRendering = nullptr;
    if (gScreenRenderer == this) gScreenRenderer = nullptr;
    impl_->white.reset();  // its GL texture goes first, as the buffers do, in this context
}

void Renderer::setProjection(const Mat4& projection) {
    projection_ = projection;
}

void Renderer::addQuads(float globalZ, Texture2D* texture, ProgramState* state, BlendFunc blend, const Quad* quads,
                        size_t count) {
    if (!texture || count == 0) return;
    if (!state && writesNothing(blend, quads, count)) return;
    auto& cmds = impl_->queue.commands;
    auto& queued = impl_->queue.quads;
    const auto first = static_cast<uint32_t>(queued.size());
    if (count == 1) {
        queued.push_back(*quads);  // most nodes queue one quad: no range insert for them
    } else {
        queued.insert(queued.end(), quads, quads + count);
    }
    if (!cmds.empty()) {
        QuadRun& last = cmds.back();
        // Same z and state as the previous quads: extending keeps the order the sort would give.
        if (last.custom < 0 && last.z == globalZ && last.texture == texture && last.state == state &&
            last.blend == blend && last.firstQuad + last.quadCount == first) {
            last.quadCount += static_cast<uint32_t>(count);
            return;
        }
    }
    cmds.push_back(QuadRun{globalZ, -1, texture, state, blend, first, static_cast<uint32_t>(count)});
}

void Renderer::addCustomCommand(float globalZ, std::function<void()> fn) {
    if (!fn) return;
    Queue& q = impl_->queue;
    q.customs.push_back(std::move(fn));
    q.commands.push_back(QuadRun{globalZ, static_cast<int>(q.customs.size() - 1), nullptr, nullptr, BlendFunc{}, 0, 0});
}

void Renderer::pushMatrix() {
    impl_->matrixStack.push_back(impl_->matrixStack.back());
}

void Renderer::popMatrix() {
    if (impl_->matrixStack.size() > 1) {
        impl_->matrixStack.pop_back();
    } else {
        ZLOG_ERROR("Renderer", "popMatrix without a matching pushMatrix");
    }
}

void Renderer::loadMatrix(const Mat4& m) {
    impl_->matrixStack.back() = m;
}

const Mat4& Renderer::getMatrix() const {
    return impl_->matrixStack.back();
}

void Renderer::clearQueue() {
    impl_->queue.clear();
}

void Renderer::clear(const Color4F& color) {
    impl_->backend.clear(color);
}

void Renderer::clearWithNextRender(const Color4F& color) {
    clearPending_ = true;
    pendingClear_ = color;
}

void Renderer::finishPendingClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    clear(pendingClear_);
}

void Renderer::setupScreen() {
    const ScreenGeometry* view = gScreen;
    if (!view) return;
    const Rect viewport = view->getViewportRect();
    const Size visible = view->getShownSize();
    const Vec2 origin = view->getVisibleOrigin();
    glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
               static_cast<GLsizei>(viewport.size.width), static_cast<GLsizei>(viewport.size.height));
    ++stats_.glCalls;
    setProjection(
        Mat4::orthographic(origin.x, origin.x + visible.width, origin.y, origin.y + visible.height, -1024, 1024));
}

Texture2D* Renderer::getWhiteTexture() {
    if (!impl_->white) {
        Image image;
        image.width = image.height = 1;
        image.rgba = {255, 255, 255, 255};
        image.premultiplied = true;
        image.classifyAlpha();
        impl_->white = Texture2D::createWithImage(image, 1.0f);
    }
    return impl_->white.get();
}

void Renderer::invalidateStateCache() {
    impl_->backend.invalidate();
}

void Renderer::withNestedQueue(const std::function<void()>& fn) {
    Impl& d = *impl_;
    Queue outerQueue;
    outerQueue.swap(d.queue);
    std::vector<Mat4> stack{Mat4()};
    stack.swap(d.matrixStack);
    const Mat4 projection = projection_;
    ++d.nesting;
    fn();
    --d.nesting;
    clearQueue();  // whatever the nested pass queued but did not render
    outerQueue.swap(d.queue);
    stack.swap(d.matrixStack);
    setProjection(projection);
    d.backend.invalidate();
}

void Renderer::beginFrame() {
    stats_ = RenderStats{};
    inFrame_ = true;
    impl_->backend.beginFrame();
}

// The pending clear before a screen pass draws: only where the opaque pictures leave the target
// uncovered when the cut found that (and the backend may take that up now), else the whole target.
void Renderer::clearBeforeDrawing(const RenderPlan& plan) {
    GLES2Backend& backend = impl_->backend;
    if (!plan.cut || !backend.partialClearAllowed(inFrame_)) {
        backend.clear(pendingClear_);
        return;
    }
    stats_.clearLeftOut = stats_.clearLeftOut || plan.showingThrough.empty();
    if (!plan.clearRects.empty()) backend.clearWhere(plan.clearRects, pendingClear_);
}

void Renderer::render() {
    Impl& d = *impl_;
    if (d.nesting == 0 && !inFrame_) stats_ = RenderStats{};
    // Only a pass to the screen takes the pending clear (a nested one may be drawing into a target).
    const bool screenPass = d.nesting == 0 && offscreenDepth_ == 0;
    if (screenPass) setupScreen();
    Queue queue;
    queue.swap(d.queue);
    const bool clearNow = screenPass && clearPending_;
    if (clearNow) clearPending_ = false;
    if (queue.commands.empty()) {
        if (clearNow) clear(pendingClear_);
        d.queue.swap(queue);
        return;
    }
    Renderer* const outer = gRendering;
    gRendering = this;
    RenderPlan plan;
    std::swap(plan, d.plan);
    d.backend.prepare();

    PlanSettings settings;
    settings.projection = projection_;
    if (hiddenSurfaceRemoval_) {
        glGetIntegerv(GL_VIEWPORT, settings.viewport);
        ++stats_.glCalls;
    }
    settings.removeHiddenSurfaces = hiddenSurfaceRemoval_;
    settings.cutCost = cutCost_;
    settings.wantShowingThrough = clearNow;
    settings.uintIndices = d.backend.uintIndices();
    buildRenderPlan(queue.commands, queue.quads, settings, plan);
    if (clearNow) clearBeforeDrawing(plan);
    d.backend.execute(plan, projection_, queue.customs, inFrame_, batchLog_);

    gRendering = outer;
    std::swap(plan, d.plan);
    // Hand the emptied queue back so its capacity is reused next frame.
    queue.clear();
    if (d.queue.commands.empty()) d.queue.swap(queue);
}

// --- GL error reporting -------------------------------------------------------------------------

int checkGLError(const char* file, const char* function, int line) {
    int found = 0;
    // A lost context can report errors forever; a handful is enough to see what went wrong.
    for (GLenum err = glGetError(); err != GL_NO_ERROR && found < 8; err = glGetError()) {
        ZLOG_ERROR("GL", "OpenGL error 0x%04X in %s %s %d", err, file, function, line);
        ++found;
    }
    return found;
}

int checkGLError(const char* file, int line) {
    return checkGLError(file, "", line);
}

}  // namespace zen
