// Filling a quad's corners from a node's transform and colour: shared by the nodes that draw quads
// (sprites, colour layers). Engine-internal.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/Math.h"
#include "engine/render/Renderer.h"

namespace zen::quadfill {

// Vertex colour premultiplied by the displayed opacity (textures are premultiplied too).
inline void fillColor(Quad& q, const Color3& c, uint8_t opacity) {
    const unsigned a = opacity;
    const uint8_t rgba[4] = {static_cast<uint8_t>((c.r * a + 127) / 255), static_cast<uint8_t>((c.g * a + 127) / 255),
                             static_cast<uint8_t>((c.b * a + 127) / 255), opacity};
    std::memcpy(&q.bl.r, rgba, 4);
    std::memcpy(&q.br.r, rgba, 4);
    std::memcpy(&q.tl.r, rgba, 4);
    std::memcpy(&q.tr.r, rgba, 4);
}

inline void transformCorner(const AffineTransform& t, const QuadVertex& in, QuadVertex& out) {
    out.x = t.a * in.x + t.c * in.y + t.tx;
    out.y = t.b * in.x + t.d * in.y + t.ty;
    out.u = in.u;
    out.v = in.v;
}

}  // namespace zen::quadfill
