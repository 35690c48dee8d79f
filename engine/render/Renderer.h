// Renderer — collects draw commands while the scene is visited, then draws them ordered by global
// z (stable: visit order breaks ties, which is local z then insertion), batching consecutive quads
// that share texture, program state and blend into one GL draw call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace zen {

class ScreenGeometry;

class Program;
class ProgramState;
class Texture2D;
struct RenderPlan;

/// Source and destination blend factors (GL enums).
struct BlendFunc {
    unsigned src = 1 /*GL_ONE*/, dst = 0x0303 /*GL_ONE_MINUS_SRC_ALPHA*/;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static BlendFunc premultiplied() { return {1, 0x0303}; }
    static BlendFunc additive() { return {0x0302 /*GL_SRC_ALPHA*/, 1}; }
    static BlendFunc straightAlpha() { return {0x0302, 0x0303}; }
};

/// One corner of a quad: position in points (world), colour (premultiplied by the renderer), uv.
struct QuadVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

/// Four corners: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex bl, br, tl, tr;
};

struct RenderStats {
    unsigned drawCalls = 0;
    unsigned vertices = 0;
    unsigned quads = 0;
    bool clearLeftOut = false;  // a clear asked for with clearWithNextRender was not needed at all
    unsigned glCalls = 0;       // GL calls the renderer made (custom commands' own calls not counted)
};

/// What drawing one more part of a cut picture costs a tile-based rasteriser beyond its pixels, in
/// pixels' worth of work: a setup for every screen tile (`tile` pixels a side) it touches and one
/// for the part itself. On llvmpipe a part costs about 400 pixels a tile and 600 more; the default
/// is lower, trading a little time for less fill (a benchmark may set others: Renderer::setCutCost).
/// All zero cuts wherever any fill can go.
struct CutCost {
    float perTile = 100;
    float perPart = 200;
    float tile = 64;
};

/// One draw call of a render(), for diagnostics (see Renderer::setBatchLog).
struct BatchRecord {
    std::string texturePath;                  ///< file the texture came from; empty for generated ones
    int textureWidth = 0, textureHeight = 0;  ///< pixels
    unsigned quads = 0;
    float screens = 0;  ///< fraction of the target the quads cover (clipped; overlaps count each time)
    BlendFunc blend;
    bool customProgram = false;  ///< drawn with a node's own program state
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    /// The renderer drawing now (inside render()), else the screen's, else the newest one alive;
    /// null when none exists. Debug primitives and render targets draw through it.
    static Renderer* current();
    /// The screen every renderer draws to outside render targets, and the renderer that draws the
    /// frame (the director's); null for none. Neither is owned.
    static void setScreen(const ScreenGeometry* screen, Renderer* screenRenderer);
    static const ScreenGeometry* getScreen();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Queues quads (already in world points) with a texture, program state (null = default) and blend.
    /// Quads that cannot change a pixel are dropped: default program, every colour zero, and a blend
    /// that keeps the destination (dst factor ONE, ONE_MINUS_SRC_ALPHA or ONE_MINUS_SRC_COLOR).
    void addQuads(float globalZ, Texture2D* texture, ProgramState* state, BlendFunc blend, const Quad* quads,
                  size_t count);
    /// Queues a function to run at that global z, in order with the quads.
    void addCustomCommand(float globalZ, std::function<void()> fn);

    /// Projection from world points to clip space for the current target (screen or render target).
    void setProjection(const Mat4& projection);
    const Mat4& getProjection() const { return projection_; }
    /// Model-view matrix stack for custom commands.
    void pushMatrix();
    void popMatrix();
    void loadMatrix(const Mat4& m);
    const Mat4& getMatrix() const;

    /// Sorts and draws everything queued, then clears the queue. Outside render targets it first
    /// points the viewport at the GLView's viewport rectangle and the projection at its visible size.
    void render();
    /// Viewport = the screen's viewport rectangle (the whole frame unless it has bars), projection =
    /// ortho over the area it shows (no-op without a screen).
    void setupScreen();
    /// Render targets bracket their drawing with these (the screen set-up is skipped inside).
    void beginOffscreen() { ++offscreenDepth_; }
    void endOffscreen() {
        if (offscreenDepth_ > 0) --offscreenDepth_;
    }
    /// Adds draws made outside the queue (debug primitives) to the figures.
    void addDrawStats(unsigned drawCalls, unsigned vertices) {
        stats_.drawCalls += drawCalls;
        stats_.vertices += vertices;
    }
    /// A 1×1 opaque white texture (untextured quads use it so they batch with sprites). Owned here.
    Texture2D* getWhiteTexture();
    /// Forgets cached GL state. Call it after changing GL state directly (blending, buffers,
    /// attribute arrays: drawing with GL), outside rendering or inside a custom command; binding a
    /// texture or a program needs no call.
    void invalidateStateCache();
    /// Drops the queue without drawing.
    void clearQueue();
    /// Clears the whole bound framebuffer to a colour (the viewport does not limit it).
    void clear(const Color4F& color);
    /// The same clear, made by the next render() to the screen only where the opaque pictures of
    /// that pass leave the viewport uncovered (a software rasteriser spends about a quarter of a
    /// full-screen layer's time on a whole clear). Only for a viewport that is the whole
    /// framebuffer: bars around it would keep what was there before.
    void clearWithNextRender(const Color4F& color);
    /// Makes a clear still pending now (a frame that rendered no pass to the screen).
    void finishPendingClear();
    /// The director brackets each displayed frame with these: every pass in between (the scene,
    /// the focus ring, overlays, render targets) adds to one set of figures.
    void beginFrame();
    void endFrame() { inFrame_ = false; }
    /// Figures of the current or last frame; outside a frame, of the last render().
    const RenderStats& getStats() const { return stats_; }
    /// Runs `fn` with the queue set aside (render targets draw their own sub-scene with it).
    void withNestedQueue(const std::function<void()>& fn);
    /// When set, every render() appends one record per quad draw call to `log` (not owned; null,
    /// the default, records nothing). Benchmarks use it to see what a frame's calls are.
    void setBatchLog(std::vector<BatchRecord>* log) { batchLog_ = log; }

    /// Whether render() leaves out fill nobody sees (engine/render/HiddenSurface.h): on by default.
    void setHiddenSurfaceRemoval(bool on) { hiddenSurfaceRemoval_ = on; }
    bool getHiddenSurfaceRemoval() const { return hiddenSurfaceRemoval_; }
    /// What a part costs the rasteriser beyond its pixels, which decides where cutting pays.
    void setCutCost(const CutCost& cost) { cutCost_ = cost; }
    const CutCost& getCutCost() const { return cutCost_; }

private:
    struct Queue;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Mat4 projection_;
    RenderStats stats_;
    std::vector<BatchRecord>* batchLog_ = nullptr;
    int offscreenDepth_ = 0;
    bool inFrame_ = false;
    bool hiddenSurfaceRemoval_ = true;
    CutCost cutCost_;
    void clearBeforeDrawing(const RenderPlan& plan);
    bool clearPending_ = false;
    Color4F pendingClear_;
};

/// Logs pending GL errors with the place they were seen: checkGLError(__FILE__, __LINE__).
/// Returns the number of errors found.
int checkGLError(const char* file, int line);
/// Same with the function name: "OpenGL error 0x0502 in file function line".
int checkGLError(const char* file, const char* function, int line);
#define ZEN_CHECK_GL() ::zen::checkGLError(__FILE__, __func__, __LINE__)

}  // namespace zen
