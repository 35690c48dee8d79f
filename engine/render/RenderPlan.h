// RenderPlan — what one render() draws, worked out without touching GL: the queue sorted by global
// z, the hidden fill cut out, consecutive quads folded into batches and the index buffer sized.
// The GLES 2 backend (GLES2Backend.h) then only executes the plan.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/HiddenSurface.h"
#include "engine/render/Renderer.h"

namespace zen {

class ProgramState;
class Texture2D;

/// One draw call's worth of quads (custom < 0), or a custom command (custom >= 0: its index).
struct PlannedBatch {
    int custom = -1;
    Texture2D* texture = nullptr;   // observer: the frame's nodes hold it
    ProgramState* state = nullptr;  // observer: the frame's nodes hold it
    BlendFunc blend;
    uint32_t first = 0, count = 0;  ///< quads of RenderPlan::quads
    bool white = false;             ///< default program and every corner opaque white: drawn without the colour
};

/// The most quads 16-bit indices can reach (65532 vertices).
constexpr uint32_t kShortIndexQuads = 16383;

/// A rectangle of whole pixels of the framebuffer.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

/// What the plan needs to know about the frame and the target.
struct PlanSettings {
    Mat4 projection;                 ///< world points to the target's clip space
    int viewport[4] = {0, 0, 0, 0};  ///< x, y, width, height in pixels
    bool removeHiddenSurfaces = true;
    CutCost cutCost;
    bool wantShowingThrough = false;  ///< a clear waits for this pass: find where it still shows
    bool uintIndices = false;         ///< 32-bit indices (GL_OES_element_index_uint)
};

struct RenderPlan {
    std::vector<PlannedBatch> batches;  ///< in drawing order
    const Quad* quads = nullptr;        ///< every quad of the frame in drawing order (one upload)
    size_t quadCount = 0;
    bool cut = false;                   ///< hidden fill was taken out
    std::vector<Rect> showingThrough;   ///< with a cut and wantShowingThrough: where the clear shows
    std::vector<PixelRect> clearRects;  ///< the same in pixels, rounded outwards, touching ones merged
    uint32_t indexQuads = 0;            ///< quads the index buffer must reach

    // Storage the plan's quads may point into; kept between frames for its capacity.
    std::vector<Quad> staging;
    std::vector<QuadRun> cutRuns;
    std::vector<Quad> cutQuads;
};

/// Builds `plan` from the frame's queue. `commands` is sorted by global z in place (stable: queue
/// order breaks ties); `quads` must outlive the plan, which may point into it.
void buildRenderPlan(std::vector<QuadRun>& commands, const std::vector<Quad>& quads, const PlanSettings& settings,
                     RenderPlan& plan);

/// The pixels of `parts` (world points) in `viewport`, rounded outwards (clearing a pixel an opaque
/// picture then covers does no harm); rectangles whose union is one rectangle become that one.
std::vector<PixelRect> pixelRects(const std::vector<Rect>& parts, const int viewport[4], const Mat4& projection);

/// Whether every corner of the quads is opaque white (the default program's colour multiply then
/// changes nothing).
bool opaqueWhite(const Quad* quads, size_t count);

/// The diagnostics record of one drawn batch (texture, quads, the fraction of the target they cover).
BatchRecord describeBatch(const PlannedBatch& batch, const Quad* quads, const Mat4& projection);

}  // namespace zen
