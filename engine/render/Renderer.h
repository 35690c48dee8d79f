// Renderer — collects draw commands while the scene is visited, then draws them ordered by global
// z (stable: visit order breaks ties, which is local z then insertion), batching consecutive quads
// that share texture, program state and blend into one GL draw call.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Math.h"

namespace zen {

class Program;
class ProgramState;
class Texture2D;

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
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Queues quads (already in world points) with a texture, program state (null = default) and blend.
    void addQuads(float globalZ, Texture2D* texture, ProgramState* state, BlendFunc blend, const Quad* quads,
                  size_t count);
    /// Queues a function to run at that global z, in order with the quads.
    void addCustomCommand(float globalZ, std::function<void()> fn);

    /// Projection from world points to clip space for the current target (screen or render target).
    void setProjection(const Mat4& projection) { projection_ = projection; }
    const Mat4& getProjection() const { return projection_; }
    /// Model-view matrix stack for custom commands.
    void pushMatrix();
    void popMatrix();
    void loadMatrix(const Mat4& m);
    const Mat4& getMatrix() const;

    /// Sorts and draws everything queued, then clears the queue.
    void render();
    /// Drops the queue without drawing.
    void clearQueue();
    /// Clears the bound framebuffer to a colour.
    void clear(const Color4F& color);
    /// Figures of the last render().
    const RenderStats& getStats() const { return stats_; }
    /// Runs `fn` with the queue set aside (render targets draw their own sub-scene with it).
    void withNestedQueue(const std::function<void()>& fn);

private:
    struct Command;
    struct Impl;
    Impl* impl_;
    Mat4 projection_;
    RenderStats stats_;
};

/// Logs pending GL errors with the place they were seen: checkGLError(__FILE__, __LINE__).
void checkGLError(const char* file, int line);
#define ZEN_CHECK_GL() ::zen::checkGLError(__FILE__, __LINE__)

}  // namespace zen
