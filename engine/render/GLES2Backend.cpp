// GLES2Backend — the GL side of rendering: buffers, the state cache, clears and draw calls (see the header).
#include "engine/render/GLES2Backend.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Program.h"
#include "engine/render/ShaderWarmUp.h"
#include "engine/render/Texture.h"

namespace zen {

namespace {

// Bumped whenever GL state may have changed behind the backends' backs; a backend trusts its
// pipeline only while the epoch is the one it set the pipeline in, and it was the last to set it.
uint64_t gStateEpoch = 1;
const GLES2Backend* gPipelineOwner = nullptr;

template <class T>
void fillIndices(T* out, uint32_t n) {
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

uint64_t combinationKey(bool whiteProgram, const BlendFunc& blend) {
    const uint64_t blendBits =
        blend == opaqueBlend() ? 0xFFFFFFFFu : (uint64_t(blend.src & 0xFFFFu) << 16) | (blend.dst & 0xFFFFu);
    return (uint64_t(whiteProgram) << 32) | blendBits;
}

}  // namespace

void pointQuadAttributes(size_t firstVertex) {
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    const char* base = reinterpret_cast<const char*>(firstVertex * sizeof(QuadVertex));
    glVertexAttribPointer(Program::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(QuadVertex, x));
    glVertexAttribPointer(Program::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(QuadVertex, r));
    glVertexAttribPointer(Program::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(QuadVertex, u));
}

GLES2Backend::~GLES2Backend() {
    if (gPipelineOwner == this) gPipelineOwner = nullptr;
    if (glReady_ && context_ == currentGLContextId()) {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

void GLES2Backend::prepare() {
    // Buffers of another context mean nothing here (and may name someone else's): start over.
    if (glReady_ && context_ == currentGLContextId()) return;
    indexQuads_ = 0;
    context_ = currentGLContextId();
    admitted_.clear();  // program handles of another context
    partialClearAdmitted_ = false;
    pipelineKnown_ = false;
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    countCall(3);
    uintIndices_ = ext && std::strstr(ext, "GL_OES_element_index_uint");
    glReady_ = true;
}

void GLES2Backend::clear(const Color4F& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    // Nothing draws with the depth or stencil test, so only the colours need clearing: a software
    // rasteriser would otherwise write the whole depth-stencil buffer every frame for nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    countCall(2);
}

void GLES2Backend::clearWhere(const std::vector<PixelRect>& rects, const Color4F& color) {
    if (ShaderWarmUp::running() && !partialClearAsked_) {
        partialClearAsked_ = true;
        ShaderWarmUp::beforeFirstDraw(ShaderWarmUp::State::clearOfAPart());
    }
    glClearColor(color.r, color.g, color.b, color.a);
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : rects) {
        glScissor(r.x, r.y, r.width, r.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    countCall(3 + 2 * unsigned(rects.size()));
}

bool GLES2Backend::partialClearAllowed(bool inFrame) {
    if (inFrame && !partialClearAdmitted_ && mayAdmit()) {
        partialClearAdmitted_ = true;
        ++admittedThisFrame_;
    }
    return partialClearAdmitted_ || !inFrame;
}

void GLES2Backend::invalidate() {
    ++gStateEpoch;
    pipelineKnown_ = false;
    forgetBindings();
}

bool GLES2Backend::pipelineTrusted() const {
    return pipelineKnown_ && gPipelineOwner == this && epoch_ == gStateEpoch && context_ == currentGLContextId();
}

void GLES2Backend::setUpPipeline() {
    if (pipelineTrusted()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(Program::kAttribPosition);
    glEnableVertexAttribArray(Program::kAttribColor);
    glEnableVertexAttribArray(Program::kAttribTexCoord);
    countCall(9);
    blending_ = true;
    blend_ = BlendFunc{~0u, ~0u};
    pointedAt_ = ~size_t(0);
    pipelineKnown_ = true;
    epoch_ = gStateEpoch;
    gPipelineOwner = this;
}

void GLES2Backend::forgetBindings() {
    bindingsKnown_ = false;
    appliedState_ = nullptr;
    mvpUploaded_.clear();
}

void GLES2Backend::ensureIndices(uint32_t quadsNeeded) {
    if (!uintIndices_) quadsNeeded = std::min(quadsNeeded, kShortIndexQuads);
    if (quadsNeeded <= indexQuads_) return;
    uint32_t n = std::max<uint32_t>(indexQuads_ * 2, 1024);
    while (n < quadsNeeded) n *= 2;
    if (!uintIndices_) n = std::min(n, kShortIndexQuads);
    setUpPipeline();  // binds the index buffer
    if (uintIndices_) {
        std::vector<uint32_t> idx(size_t(n) * 6);
        fillIndices(idx.data(), n);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    } else {
        std::vector<uint16_t> idx(size_t(n) * 6);
        fillIndices(idx.data(), n);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    }
    countCall();
    indexQuads_ = n;
}

void GLES2Backend::upload(const RenderPlan& plan) {
    setUpPipeline();  // binds the vertex buffer
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(plan.quadCount * sizeof(Quad)), plan.quads, GL_STREAM_DRAW);
    countCall();
    ++uploads_;
}

void GLES2Backend::pointAttributes(size_t firstVertex) {
    if (pointedAt_ == firstVertex) return;
    pointQuadAttributes(firstVertex);
    countCall(3);
    pointedAt_ = firstVertex;
}

void GLES2Backend::setBlending(bool on) {
    if (blending_ == on) return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    countCall();
    blending_ = on;
}

void GLES2Backend::setBlendFunc(const BlendFunc& blend) {
    if (blend_ == blend) return;
    glBlendFunc(blend.src, blend.dst);
    countCall();
    blend_ = blend;
}

void GLES2Backend::useProgram(unsigned handle) {
    if (bindingsKnown_ && program_ == handle) return;
    glUseProgram(handle);
    countCall();
    program_ = handle;
    appliedState_ = nullptr;
}

void GLES2Backend::bindTexture(unsigned name) {
    if (bindingsKnown_ && texture_ == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    countCall();
    texture_ = name;
}

void GLES2Backend::uploadMvp(Program& program, const Mat4& projection) {
    const unsigned handle = program.getHandle();
    if (std::find(mvpUploaded_.begin(), mvpUploaded_.end(), handle) != mvpUploaded_.end()) return;
    const int mvp = program.getUniformLocation("u_MVPMatrix");
    if (mvp >= 0) {
        glUniformMatrix4fv(mvp, 1, GL_FALSE, projection.m);
        countCall();
    }
    mvpUploaded_.push_back(handle);
}

// Takes up a built-in program (`white`: the colourless one) with a blend, or has the batch draw with
// the sprite program and premultiplied blending (same pixels) when the combination only saves fill
// and may not be taken up this frame.
void GLES2Backend::admitOrStandIn(bool& white, BlendFunc& blend) {
    const uint64_t key = combinationKey(white, blend);
    if (admitted_.count(key)) return;
    const uint64_t standInKey = combinationKey(false, BlendFunc::premultiplied());
    const bool standInDrawsTheSame = blend == opaqueBlend() || blend == BlendFunc::premultiplied();
    if (!standInDrawsTheSame || key == standInKey || mayAdmit()) {
        admitted_.insert(key);
        if (standInDrawsTheSame && key != standInKey) ++admittedThisFrame_;
        return;
    }
    admitted_.insert(standInKey);
    white = false;
    blend = BlendFunc::premultiplied();
}

void GLES2Backend::awaitWarmUp(bool white, const BlendFunc& blend, const Texture2D& texture) {
    const ShaderWarmUp::State state{white, blend, ShaderWarmUp::powerOfTwo(texture.getPixelsWide()),
                                    ShaderWarmUp::powerOfTwo(texture.getPixelsHigh())};
    const uint64_t key =
        combinationKey(white, blend) | (uint64_t(state.potWidth) << 33) | (uint64_t(state.potHeight) << 34);
    if (warmUpAsked_.insert(key).second) ShaderWarmUp::beforeFirstDraw(state);
}

bool GLES2Backend::drawBatch(const PlannedBatch& b, const Mat4& projection, bool inFrame) {
    BlendFunc blendFunc = b.blend;
    bool white = !b.state && b.white;
    if (inFrame && !b.state) admitOrStandIn(white, blendFunc);
    if (!b.state && ShaderWarmUp::running()) awaitWarmUp(white, blendFunc, *b.texture);
    if (white && !whiteProgram_) whiteProgram_ = Program::positionTexture();  // made when first needed
    Program* program = b.state ? b.state->getProgram() : white && whiteProgram_ ? whiteProgram_ : defaultProgram_;
    if (!program) return false;
    useProgram(program->getHandle());
    if (b.state && appliedState_ != b.state) {
        b.state->apply();
        appliedState_ = b.state;
    }
    uploadMvp(*program, projection);
    const bool blending = !(blendFunc == opaqueBlend());
    setBlending(blending);
    if (blending) setBlendFunc(blendFunc);
    bindTexture(b.texture->getName());
    bindingsKnown_ = true;
    if (uintIndices_) {
        pointAttributes(0);
        glDrawElements(GL_TRIANGLES, GLsizei(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(size_t(b.first) * 6 * sizeof(uint32_t)));
        countCall();
        ++stats_.drawCalls;
    } else {
        // 16-bit indices: point the attributes at each chunk and draw it from index 0.
        for (uint32_t done = 0; done < b.count; done += kShortIndexQuads) {
            const uint32_t n = std::min(kShortIndexQuads, b.count - done);
            pointAttributes(size_t(b.first + done) * 4);
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
            countCall();
            ++stats_.drawCalls;
        }
    }
    stats_.quads += b.count;
    stats_.vertices += b.count * 4;
    return true;
}

// A custom command starts from the usual state (blending on). It may bind textures or programs,
// draw through a nested render (which shares the vertex buffer) or call invalidateStateCache().
void GLES2Backend::runCustom(std::function<void()>& fn, const RenderPlan& plan) {
    setBlending(true);
    const uint64_t myUpload = uploads_;
    fn();
    forgetBindings();
    if (uploads_ != myUpload) upload(plan);
}

void GLES2Backend::execute(const RenderPlan& plan, const Mat4& projection, std::vector<std::function<void()>>& customs,
                           bool inFrame, std::vector<BatchRecord>* log) {
    forgetBindings();  // textures and programs are bound outside rendering too
    defaultProgram_ = Program::positionTextureColor();
    whiteProgram_ = nullptr;
    ensureIndices(plan.indexQuads);
    upload(plan);
    for (const PlannedBatch& b : plan.batches) {
        if (b.custom >= 0) {
            runCustom(customs[size_t(b.custom)], plan);
            continue;
        }
        setUpPipeline();
        if (drawBatch(b, projection, inFrame) && log) log->push_back(describeBatch(b, plan.quads, projection));
    }
    // Code after the render finds blending on, as a custom command does.
    if (pipelineTrusted()) setBlending(true);
    countCall(unsigned(ZEN_CHECK_GL()) + 1);
    forgetBindings();
}

}  // namespace zen
