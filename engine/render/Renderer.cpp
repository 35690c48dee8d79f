// Renderer — the per-frame command queue and its GL back end.
//
// Quads go into one contiguous array as they are queued; consecutive quads with the same z,
// texture, program state and blend extend one command. render() stable-sorts the commands by
// global z, folds neighbours into batches, uploads every vertex of the frame in one glBufferData
// (orphaning the old storage) and draws each batch with one glDrawElements over a static index
// buffer. Bound texture, program, blend and the MVP uniform are cached while rendering.
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/base/Log.h"
#include "engine/render/HiddenSurface.h"
#include "engine/render/Program.h"
#include "engine/render/ScreenGeometry.h"
#include "engine/render/Texture.h"

namespace zen {

namespace {

struct Batch {
    int custom;
    Texture2D* texture;   // observer: the frame's nodes hold it
    ProgramState* state;  // observer: the frame's nodes hold it
    BlendFunc blend;
    uint32_t first, count;
    bool white;  // default program and every corner opaque white: drawn without the colour
};

constexpr uint32_t kShortIndexQuads = 16383;  // 65532 vertices: the most 16-bit indices can reach

}  // namespace

struct Renderer::Impl {
    std::vector<QuadRun> commands;
    std::vector<Quad> quads;
    std::vector<std::function<void()>> customs;

    std::vector<Quad> staging;
    std::vector<QuadRun> cutRuns;  // the queue with hidden fill taken out
    std::vector<Quad> cutQuads;
    std::vector<Rect> showingThrough;  // where the screen pass's clear is still needed; used before drawing
    std::vector<Batch> batches;
    std::vector<Mat4> matrixStack{Mat4()};

    GLuint vbo = 0, ibo = 0;
    uint32_t indexQuads = 0;
    bool glReady = false;
    uint64_t context = 0;  // currentGLContextId() the buffers belong to
    bool uintIndices = false;
    uint64_t uploads = 0;  // bumped on every vertex upload (nested renders share the buffer)

    // Cached GL state, trusted only inside render().
    GLuint boundTexture = 0;
    GLuint usedProgram = 0;
    const ProgramState* appliedState = nullptr;  // observer: compared only
    BlendFunc blend{0, 0};
    bool blending = true;  // GL_BLEND (off for opaque parts)
    bool stateKnown = false;
    uint64_t projectionSerial = 1;
    std::vector<std::pair<GLuint, uint64_t>> mvpSerials;  // program → projection serial uploaded

    int nesting = 0;
    RefPtr<Texture2D> white;

    // A software rasteriser compiles code for every program and blend it first draws with, tens of
    // milliseconds each when no shader cache has it yet. Inside displayed frames, a combination
    // that only saves fill (the colourless program for opaque white quads, blending off for solid
    // parts, the clear left to what shows through) is taken up at most one a frame and none in the
    // first: until then its quads draw with the sprite program and premultiplied blending, which
    // gives the same pixels. The first frame shows after the compiles it needs, the rest follow.
    std::set<uint64_t> admitted;  // program handle and blend combinations drawn with so far
    bool partialClearAdmitted = false;
    unsigned admittedThisFrame = 0;
    uint64_t framesBegun = 0;
    bool mayAdmit() const { return framesBegun > 1 && admittedThisFrame == 0; }

    void initGL() {
        // Buffers of another context mean nothing here (and may name someone else's): start over.
        if (glReady && context == currentGLContextId()) return;
        indexQuads = 0;
        context = currentGLContextId();
        admitted.clear();  // program handles of another context
        partialClearAdmitted = false;
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        uintIndices = ext && std::strstr(ext, "GL_OES_element_index_uint");
        glReady = true;
    }

    void ensureIndices(uint32_t quadsNeeded) {
        if (!uintIndices) quadsNeeded = std::min(quadsNeeded, kShortIndexQuads);
        if (quadsNeeded <= indexQuads) return;
        uint32_t n = std::max<uint32_t>(indexQuads * 2, 1024);
        while (n < quadsNeeded) n *= 2;
        if (!uintIndices) n = std::min(n, kShortIndexQuads);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        if (uintIndices) {
            std::vector<uint32_t> idx(size_t(n) * 6);
            fillIndices(idx.data(), n);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        } else {
            std::vector<uint16_t> idx(size_t(n) * 6);
            fillIndices(idx.data(), n);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        }
        indexQuads = n;
    }

    template <class T>
    static void fillIndices(T* out, uint32_t n) {
        // Corners are bl, br, tl, tr: two triangles bl-br-tl and br-tr-tl.
        for (uint32_t q = 0; q < n; ++q) {
            const T base = T(q * 4);
            T* o = out + size_t(q) * 6;
            o[0] = base;
            o[1] = T(base + 1);
            o[2] = T(base + 2);
            o[3] = T(base + 1);
            o[4] = T(base + 3);
            o[5] = T(base + 2);
        }
    }

    void forgetState() {
        stateKnown = false;
        blending = true;
        blend = BlendFunc{~0u, ~0u};  // matches no real blend: the next batch sets its own
        appliedState = nullptr;
        mvpSerials.clear();
    }

    bool mvpCurrent(GLuint program) const {
        for (const auto& [p, serial] : mvpSerials) {
            if (p == program) return serial == projectionSerial;
        }
        return false;
    }
    void markMvp(GLuint program) {
        for (auto& [p, serial] : mvpSerials) {
            if (p == program) {
                serial = projectionSerial;
                return;
            }
        }
        mvpSerials.emplace_back(program, projectionSerial);
    }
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

// Whether every corner of the quads is opaque white: the default program's colour multiply then
// changes nothing, so the batch can be drawn by the program without it.
bool opaqueWhite(const Quad* quads, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if ((colourWord(q.bl) & colourWord(q.br) & colourWord(q.tl) & colourWord(q.tr)) != ~0u) return false;
    }
    return true;
}

// Area of a convex polygon clipped to clip space [-1, 1]², as a fraction of the target.
float clippedFraction(std::vector<Vec2>& poly) {
    std::vector<Vec2> out;
    const auto clip = [&](int axis, float sign) {
        out.clear();
        const auto inside = [&](const Vec2& p) { return sign * (axis == 0 ? p.x : p.y) <= 1; };
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2& a = poly[i];
            const Vec2& b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) {
                const float da = sign * (axis == 0 ? a.x : a.y) - 1, db = sign * (axis == 0 ? b.x : b.y) - 1;
                const float t = da / (da - db);
                out.push_back(Vec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
            }
        }
        poly.swap(out);
    };
    clip(0, 1), clip(0, -1), clip(1, 1), clip(1, -1);
    float twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[(i + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2 / 4;  // clip space is 2 × 2
}

void logBatch(std::vector<BatchRecord>& log, const Batch& b, const Quad* quads, const Mat4& projection) {
    BatchRecord r;
    r.texturePath = b.texture->getPath();
    r.textureWidth = b.texture->getPixelsWide();
    r.textureHeight = b.texture->getPixelsHigh();
    r.quads = b.count;
    std::vector<Vec2> poly;
    for (uint32_t i = b.first; i < b.first + b.count; ++i) {
        const Quad& q = quads[i];
        poly.clear();
        for (const QuadVertex* v : {&q.bl, &q.br, &q.tr, &q.tl}) poly.push_back(projection.apply(Vec2(v->x, v->y)));
        r.screens += clippedFraction(poly);
    }
    r.blend = b.blend;
    r.customProgram = b.state != nullptr;
    log.push_back(std::move(r));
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

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
    gLive.push_back(this);
}

Renderer::~Renderer() {
    gLive.erase(std::remove(gLive.begin(), gLive.end(), this), gLive.end());
    if (gRendering == this) gRendering = nullptr;
    if (gScreenRenderer == this) gScreenRenderer = nullptr;
    impl_->white.reset();  // its GL texture goes first, as the buffers below do, in this context
    if (impl_->glReady && impl_->context == currentGLContextId()) {
        glDeleteBuffers(1, &impl_->vbo);
        glDeleteBuffers(1, &impl_->ibo);
    }
}

void Renderer::setProjection(const Mat4& projection) {
    projection_ = projection;
    ++impl_->projectionSerial;
}

void Renderer::addQuads(float globalZ, Texture2D* texture, ProgramState* state, BlendFunc blend, const Quad* quads,
                        size_t count) {
    if (!texture || count == 0) return;
    if (!state && writesNothing(blend, quads, count)) return;
    auto& cmds = impl_->commands;
    auto& queued = impl_->quads;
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
    impl_->customs.push_back(std::move(fn));
    impl_->commands.push_back(
        QuadRun{globalZ, static_cast<int>(impl_->customs.size() - 1), nullptr, nullptr, BlendFunc{}, 0, 0});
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
    impl_->commands.clear();
    impl_->quads.clear();
    impl_->customs.clear();
}

void Renderer::clear(const Color4F& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    // Nothing draws with the depth or stencil test, so only the colours need clearing: a software
    // rasteriser would otherwise write the whole depth-stencil buffer every frame for nothing.
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::clearWithNextRender(const Color4F& color) {
    clearPending_ = true;
    pendingClear_ = color;
}

void Renderer::clearWhere(const std::vector<Rect>& parts, const int viewport[4]) {
    stats_.clearLeftOut = stats_.clearLeftOut || parts.empty();
    if (parts.empty()) return;
    // World points to whole pixels, rounded outwards: clearing a pixel an opaque picture then
    // covers does no harm.
    const float* m = projection_.m;
    const auto pixelX = [&](float x) { return viewport[0] + (x * m[0] + m[12] + 1) * 0.5f * float(viewport[2]); };
    const auto pixelY = [&](float y) { return viewport[1] + (y * m[5] + m[13] + 1) * 0.5f * float(viewport[3]); };
    glClearColor(pendingClear_.r, pendingClear_.g, pendingClear_.b, pendingClear_.a);
    glEnable(GL_SCISSOR_TEST);
    for (const Rect& r : parts) {
        const float ax = pixelX(r.getMinX()), bx = pixelX(r.getMaxX()), ay = pixelY(r.getMinY()),
                    by = pixelY(r.getMaxY());
        const int x0 = int(std::floor(std::min(ax, bx))), x1 = int(std::ceil(std::max(ax, bx)));
        const int y0 = int(std::floor(std::min(ay, by))), y1 = int(std::ceil(std::max(ay, by)));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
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
    impl_->forgetState();
}

void Renderer::withNestedQueue(const std::function<void()>& fn) {
    Impl& d = *impl_;
    std::vector<QuadRun> commands;
    std::vector<Quad> quads;
    std::vector<std::function<void()>> customs;
    commands.swap(d.commands);
    quads.swap(d.quads);
    customs.swap(d.customs);
    std::vector<Mat4> stack{Mat4()};
    stack.swap(d.matrixStack);
    const Mat4 projection = projection_;
    ++d.nesting;
    fn();
    --d.nesting;
    clearQueue();  // whatever the nested pass queued but did not render
    commands.swap(d.commands);
    quads.swap(d.quads);
    customs.swap(d.customs);
    stack.swap(d.matrixStack);
    setProjection(projection);
    d.forgetState();
}

namespace {

uint64_t combinationKey(bool whiteProgram, const BlendFunc& blend) {
    const uint64_t blendBits =
        blend == opaqueBlend() ? 0xFFFFFFFFu : (uint64_t(blend.src & 0xFFFFu) << 16) | (blend.dst & 0xFFFFu);
    return (uint64_t(whiteProgram) << 32) | blendBits;
}

}  // namespace

// Takes up a built-in program (`white`: the colourless one) with a blend, or has the batch draw with
// the sprite program and premultiplied blending (same pixels) when the combination only saves fill
// and may not be taken up this frame.
void Renderer::admitOrStandIn(Impl& d, bool& white, BlendFunc& blend) {
    const uint64_t key = combinationKey(white, blend);
    if (d.admitted.count(key)) return;
    const uint64_t standInKey = combinationKey(false, BlendFunc::premultiplied());
    const bool standInDrawsTheSame = blend == opaqueBlend() || blend == BlendFunc::premultiplied();
    if (!standInDrawsTheSame || key == standInKey || d.mayAdmit()) {
        d.admitted.insert(key);
        if (standInDrawsTheSame && key != standInKey) ++d.admittedThisFrame;
        return;
    }
    d.admitted.insert(standInKey);
    white = false;
    blend = BlendFunc::premultiplied();
}

void Renderer::beginFrame() {
    stats_ = RenderStats{};
    inFrame_ = true;
    ++impl_->framesBegun;
    impl_->admittedThisFrame = 0;
}

void Renderer::render() {
    Impl& d = *impl_;
    if (d.nesting == 0 && !inFrame_) stats_ = RenderStats{};
    if (d.nesting == 0 && offscreenDepth_ == 0) setupScreen();

    // Take the queue: anything queued while drawing (custom commands, nested passes) is separate.
    std::vector<QuadRun> commands;
    std::vector<Quad> quads;
    std::vector<std::function<void()>> customs;
    commands.swap(d.commands);
    quads.swap(d.quads);
    customs.swap(d.customs);
    // Only a pass to the screen takes the pending clear (a nested one may be drawing into a target).
    const bool screenPass = d.nesting == 0 && offscreenDepth_ == 0;
    const bool clearNow = screenPass && clearPending_;
    if (clearNow) clearPending_ = false;
    if (commands.empty()) {
        if (clearNow) clear(pendingClear_);
        d.commands.swap(commands);
        d.quads.swap(quads);
        d.customs.swap(customs);
        return;
    }

    Renderer* const outer = gRendering;
    gRendering = this;

    const auto byZ = [](const QuadRun& a, const QuadRun& b) { return a.z < b.z; };
    const bool inOrder = std::is_sorted(commands.begin(), commands.end(), byZ);
    if (!inOrder) std::stable_sort(commands.begin(), commands.end(), byZ);

    // Held here while drawing: a nested render inside a custom command uses the members itself.
    std::vector<Quad> staging, cutQuads;
    std::vector<QuadRun> cutRuns;
    std::vector<Batch> batches;
    staging.swap(d.staging);
    cutQuads.swap(d.cutQuads);
    cutRuns.swap(d.cutRuns);
    batches.swap(d.batches);
    const std::vector<QuadRun>* runs = &commands;
    const std::vector<Quad>* runQuads = &quads;
    bool ordered = inOrder;
    GLint viewport[4] = {0, 0, 0, 0};
    if (hiddenSurfaceRemoval_) glGetIntegerv(GL_VIEWPORT, viewport);
    const bool cut =
        hiddenSurfaceRemoval_ && removeHiddenSurfaces(commands, quads, projection_, viewport[2], viewport[3], cutCost_,
                                                      cutRuns, cutQuads, clearNow ? &d.showingThrough : nullptr);
    if (cut) {
        runs = &cutRuns;
        runQuads = &cutQuads;
        ordered = true;
    }
    if (clearNow && cut && inFrame_ && !d.partialClearAdmitted && d.mayAdmit()) {
        d.partialClearAdmitted = true;
        ++d.admittedThisFrame;
    }
    if (clearNow && cut && (d.partialClearAdmitted || !inFrame_)) {
        clearWhere(d.showingThrough, viewport);
    } else if (clearNow) {
        clear(pendingClear_);
    }

    // Fold into batches. In drawing order the quads already lie as they are drawn; otherwise copy.
    batches.clear();
    const Quad* source = runQuads->data();
    size_t sourceQuads = runQuads->size();
    if (!ordered) {
        staging.clear();
        staging.reserve(quads.size());
        source = nullptr;
    }
    for (const QuadRun& c : *runs) {
        if (c.custom >= 0) {
            batches.push_back(Batch{c.custom, nullptr, nullptr, {}, 0, 0, false});
            continue;
        }
        uint32_t first = c.firstQuad;
        if (!ordered) {
            first = static_cast<uint32_t>(staging.size());
            staging.insert(staging.end(), quads.begin() + c.firstQuad, quads.begin() + c.firstQuad + c.quadCount);
        }
        const Quad* placed = (ordered ? source : staging.data()) + first;
        if (!batches.empty()) {
            Batch& b = batches.back();
            if (b.custom < 0 && b.texture == c.texture && b.state == c.state && b.blend == c.blend &&
                b.first + b.count == first) {
                b.count += c.quadCount;
                b.white = b.white && opaqueWhite(placed, c.quadCount);
                continue;
            }
        }
        batches.push_back(
            Batch{-1, c.texture, c.state, c.blend, first, c.quadCount, !c.state && opaqueWhite(placed, c.quadCount)});
    }
    if (!ordered) {
        source = staging.data();
        sourceQuads = staging.size();
    }

    d.initGL();
    Program* defaultProgram = Program::positionTextureColor();
    Program* whiteProgram = nullptr;  // made when a batch first draws with it
    const auto upload = [&] {
        glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sourceQuads * sizeof(Quad)), source, GL_STREAM_DRAW);
        ++d.uploads;
    };
    const auto pointAttribs = [](size_t firstVertex) {
        const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
        const char* base = reinterpret_cast<const char*>(firstVertex * sizeof(QuadVertex));
        glVertexAttribPointer(Program::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(QuadVertex, x));
        glVertexAttribPointer(Program::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + offsetof(QuadVertex, r));
        glVertexAttribPointer(Program::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(QuadVertex, u));
    };
    const auto bindBuffers = [&] {
        glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
        glEnableVertexAttribArray(Program::kAttribPosition);
        glEnableVertexAttribArray(Program::kAttribColor);
        glEnableVertexAttribArray(Program::kAttribTexCoord);
        if (d.uintIndices) pointAttribs(0);
    };
    const auto resetState = [&] {
        d.forgetState();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        bindBuffers();
    };

    // 32-bit indices are read from the batch's own offset, so they must reach its last quad; 16-bit
    // ones restart at 0 for every chunk.
    uint32_t indexQuads = 0;
    for (const Batch& b : batches) indexQuads = std::max(indexQuads, d.uintIndices ? b.first + b.count : b.count);
    d.ensureIndices(indexQuads);
    upload();
    uint64_t myUpload = d.uploads;
    resetState();

    for (const Batch& b : batches) {
        if (b.custom >= 0) {
            if (!d.blending) glEnable(GL_BLEND);  // custom commands start from the usual state
            customs[size_t(b.custom)]();
            // The function may have drawn with GL directly or rendered a nested pass.
            if (d.uploads != myUpload) {
                upload();
                myUpload = d.uploads;
            }
            resetState();
            continue;
        }
        BlendFunc blendFunc = b.blend;
        bool white = !b.state && b.white;
        if (inFrame_ && !b.state) admitOrStandIn(d, white, blendFunc);
        if (white && !whiteProgram) whiteProgram = Program::positionTexture();
        Program* program = b.state ? b.state->getProgram() : white && whiteProgram ? whiteProgram : defaultProgram;
        if (!program) continue;
        const GLuint handle = program->getHandle();
        if (!d.stateKnown || d.usedProgram != handle) {
            glUseProgram(handle);
            d.usedProgram = handle;
            d.appliedState = nullptr;
        }
        if (b.state && d.appliedState != b.state) {
            b.state->apply();
            d.appliedState = b.state;
        }
        if (!d.mvpCurrent(handle)) {
            const int mvp = program->getUniformLocation("u_MVPMatrix");
            if (mvp >= 0) glUniformMatrix4fv(mvp, 1, GL_FALSE, projection_.m);
            d.markMvp(handle);
        }
        const bool blending = !(blendFunc == opaqueBlend());
        if (!d.stateKnown || d.blending != blending) {
            blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            d.blending = blending;
        }
        if (blending && (!d.stateKnown || !(d.blend == blendFunc))) {
            glBlendFunc(blendFunc.src, blendFunc.dst);
            d.blend = blendFunc;
        }
        const GLuint tex = b.texture->getName();
        if (!d.stateKnown || d.boundTexture != tex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            d.boundTexture = tex;
        }
        d.stateKnown = true;
        if (d.uintIndices) {
            glDrawElements(GL_TRIANGLES, GLsizei(b.count * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(b.first) * 6 * sizeof(uint32_t)));
            ++stats_.drawCalls;
        } else {
            // 16-bit indices: re-point the attributes at each chunk and draw it from index 0.
            for (uint32_t done = 0; done < b.count; done += kShortIndexQuads) {
                const uint32_t n = std::min(kShortIndexQuads, b.count - done);
                pointAttribs(size_t(b.first + done) * 4);
                glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
                ++stats_.drawCalls;
            }
        }
        stats_.quads += b.count;
        stats_.vertices += b.count * 4;
        if (batchLog_) logBatch(*batchLog_, b, source, projection_);
    }
    if (!d.blending) glEnable(GL_BLEND);
    ZEN_CHECK_GL();
    d.forgetState();
    gRendering = outer;
    staging.swap(d.staging);
    cutQuads.swap(d.cutQuads);
    cutRuns.swap(d.cutRuns);
    batches.swap(d.batches);

    // Hand the emptied buffers back so their capacity is reused next frame.
    commands.clear();
    quads.clear();
    customs.clear();
    if (d.commands.empty()) {
        d.commands.swap(commands);
        d.quads.swap(quads);
        d.customs.swap(customs);
    }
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
