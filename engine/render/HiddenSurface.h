// HiddenSurface — takes the fill a frame does not show out of its queue before it is drawn.
//
// Big axis-aligned quads of pictures with an alpha summary (Image::classifyAlpha) are cut along the
// picture's blocks: clear blocks are left out, solid blocks are drawn without blending and hide
// what lies under them. Going from the top down, whatever the solid parts above cover is left out
// or cut to the part still showing. Custom commands may draw anything or switch targets, so
// nothing above one hides anything below it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Renderer.h"

namespace zen {

class ProgramState;
class Texture2D;

/// Quads [firstQuad, firstQuad + quadCount) drawn at global z with one texture, program state and
/// blend; custom >= 0 marks a custom command instead (index into the frame's functions).
struct QuadRun {
    float z;
    int custom;
    Texture2D* texture;   // observer: the frame's nodes hold it
    ProgramState* state;  // observer: the frame's nodes hold it
    BlendFunc blend;
    uint32_t firstQuad, quadCount;
};

/// The blend of parts drawn with blending off (every pixel they cover is written as it is).
inline BlendFunc opaqueBlend() {
    return {1 /*GL_ONE*/, 0 /*GL_ZERO*/};
}

/// Rewrites `runs` (in drawing order, over `quads`) into `outRuns` over `outQuads` with the hidden
/// fill taken out; `projection` maps the quads to the target, `targetWidth` × `targetHeight` pixels
/// (cuts whose parts cost the rasteriser more than the pixels they save are not made). With
/// `showingThrough`, also gives the parts of the target, in world points, that the opaque pictures
/// drawn before any custom command leave uncovered: only there can what was drawn before (a clear)
/// show; empty when they hide the whole target, the whole target when the parts would be many.
/// Returns false, leaving the outputs empty, when there is nothing to take out.
bool removeHiddenSurfaces(const std::vector<QuadRun>& runs, const std::vector<Quad>& quads, const Mat4& projection,
                          int targetWidth, int targetHeight, const CutCost& cost, std::vector<QuadRun>& outRuns,
                          std::vector<Quad>& outQuads, std::vector<Rect>* showingThrough = nullptr);

}  // namespace zen
