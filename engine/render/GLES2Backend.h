// GLES2Backend — executes a RenderPlan with GLES 2 (engine-internal: a game draws through Renderer).
//
// It owns the frame's vertex buffer (every quad of a render in one glBufferData) and a static
// index buffer, and caches the GL state it sets, so a call goes out only when the state changes:
//  - bindings (program, texture, program state, the MVP uniform) are trusted within one render,
//    between custom commands: texture uploads and program builds outside rebind them;
//  - the pipeline (blending and its function, depth and cull tests off, texture unit 0, the bound
//    buffers, the enabled attribute arrays and where they point) stays trusted from one render to
//    the next until some code calls Renderer::invalidateStateCache(), another backend sets it, or
//    the GL context changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/RenderPlan.h"
#include "engine/render/Renderer.h"

namespace zen {

class Program;

/// Points the three attribute arrays at the bound vertex buffer's quad vertices from `firstVertex` on
/// (three GL calls).
void pointQuadAttributes(size_t firstVertex);

class GLES2Backend {
public:
    /// GL calls, draw calls, quads and vertices are added to `stats` (not owned; outlives this).
    explicit GLES2Backend(RenderStats& stats) : stats_(stats) {}
    ~GLES2Backend();
    GLES2Backend(const GLES2Backend&) = delete;
    GLES2Backend& operator=(const GLES2Backend&) = delete;

    /// Buffers for the current GL context (made again when the context changed).
    void prepare();
    /// Whether 32-bit indices are there (known after prepare()).
    bool uintIndices() const { return uintIndices_; }

    /// Clears the whole bound framebuffer (colour only: nothing draws with depth or stencil).
    void clear(const Color4F& color);
    /// Clears only the given pixels.
    void clearWhere(const std::vector<PixelRect>& rects, const Color4F& color);

    /// Draws the plan: quad batches with the state each needs, custom commands (`customs[i]`) in
    /// their place. `projection` is read at each MVP upload (a custom command may change it).
    /// Inside displayed frames (`inFrame`) combinations that only save fill are taken up slowly
    /// (see admitOrStandIn).
    void execute(const RenderPlan& plan, const Mat4& projection, std::vector<std::function<void()>>& customs,
                 bool inFrame, std::vector<BatchRecord>* log);

    /// Forgets every cached state, in this backend and (through the shared epoch) in all others.
    void invalidate();
    /// Counts the next displayed frame for the admission of new program and blend combinations.
    void beginFrame() {
        ++framesBegun_;
        admittedThisFrame_ = 0;
    }
    /// Whether this displayed frame may clear only where the pictures leave the target uncovered
    /// (taken up like a new combination: a frame after the first, one new thing a frame).
    bool partialClearAllowed(bool inFrame);

private:
    void countCall(unsigned n = 1) { stats_.glCalls += n; }
    bool pipelineTrusted() const;
    void setUpPipeline();
    void ensureIndices(uint32_t quads);
    void upload(const RenderPlan& plan);
    void pointAttributes(size_t firstVertex);
    void forgetBindings();
    void setBlending(bool on);
    void setBlendFunc(const BlendFunc& blend);
    void useProgram(unsigned handle);
    void bindTexture(unsigned name);
    void uploadMvp(Program& program, const Mat4& projection);
    bool drawBatch(const PlannedBatch& batch, const Mat4& projection, bool inFrame);
    void runCustom(std::function<void()>& fn, const RenderPlan& plan);
    void admitOrStandIn(bool& white, BlendFunc& blend);
    void awaitWarmUp(bool white, const BlendFunc& blend, const Texture2D& texture);
    bool mayAdmit() const { return framesBegun_ > 1 && admittedThisFrame_ == 0; }

    RenderStats& stats_;
    unsigned vbo_ = 0, ibo_ = 0;
    uint32_t indexQuads_ = 0;
    bool glReady_ = false;
    uint64_t context_ = 0;  // currentGLContextId() the buffers belong to
    bool uintIndices_ = false;
    uint64_t uploads_ = 0;  // bumped on every vertex upload (nested renders share the buffer)

    // Pipeline: trusted while pipelineKnown_, this backend set it last and the epoch is unchanged.
    bool pipelineKnown_ = false;
    uint64_t epoch_ = 0;
    bool blending_ = true;
    BlendFunc blend_{~0u, ~0u};      // matches no real blend until one is set
    size_t pointedAt_ = ~size_t(0);  // first vertex the attribute pointers start at (none known)

    // Bindings: trusted only within one render, between custom commands.
    bool bindingsKnown_ = false;
    unsigned program_ = 0;
    unsigned texture_ = 0;
    const ProgramState* appliedState_ = nullptr;  // observer: compared only
    std::vector<unsigned> mvpUploaded_;           // programs holding the projection of this stretch
    Program* defaultProgram_ = nullptr;           // observer: the sprite program of this render (built-ins live on)
    Program* whiteProgram_ = nullptr;             // observer: the colourless one, once a batch of this render needs it

    // A software rasteriser compiles code for every program and blend it first draws with, tens of
    // milliseconds each when no shader cache has it yet. Inside displayed frames, a combination
    // that only saves fill (the colourless program for opaque white quads, blending off for solid
    // parts, the clear left to what shows through) is taken up at most one a frame and none in the
    // first: until then its quads draw with the sprite program and premultiplied blending, which
    // gives the same pixels. The first frame shows after the compiles it needs, the rest follow.
    std::set<uint64_t> admitted_;     // program handle and blend combinations drawn with so far
    bool partialClearAsked_ = false;  // the shader warm-up was asked about clears of a part
    std::set<uint64_t> warmUpAsked_;  // combinations and texture kinds the shader warm-up was asked about
    bool partialClearAdmitted_ = false;
    unsigned admittedThisFrame_ = 0;
    uint64_t framesBegun_ = 0;
};

}  // namespace zen
