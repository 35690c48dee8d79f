// RenderPlan — sorting, the hidden-fill cut, batching and index sizing of one render() (see the header).
#include "engine/render/RenderPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Texture.h"

namespace zen {

namespace {

// A corner's r, g, b, a as one word.
inline uint32_t colourWord(const QuadVertex& v) {
    uint32_t w;
    std::memcpy(&w, &v.r, sizeof w);
    return w;
}

// Stable sort by global z; true when the queue was in order already (the quads then lie as drawn).
bool sortByZ(std::vector<QuadRun>& commands) {
    const auto byZ = [](const QuadRun& a, const QuadRun& b) { return a.z < b.z; };
    if (std::is_sorted(commands.begin(), commands.end(), byZ)) return true;
    std::stable_sort(commands.begin(), commands.end(), byZ);
    return false;
}

// Folds the runs into batches: neighbours with the same texture, program state and blend whose
// quads lie next to each other become one draw call. Out of order, the quads are first copied into
// drawing order (`plan.staging`).
void foldIntoBatches(const std::vector<QuadRun>& runs, const std::vector<Quad>& runQuads, bool ordered,
                     RenderPlan& plan) {
    plan.batches.clear();
    if (!ordered) {
        plan.staging.clear();
        plan.staging.reserve(runQuads.size());
    }
    for (const QuadRun& c : runs) {
        if (c.custom >= 0) {
            plan.batches.push_back(PlannedBatch{c.custom, nullptr, nullptr, {}, 0, 0, false});
            continue;
        }
        uint32_t first = c.firstQuad;
        if (!ordered) {
            first = static_cast<uint32_t>(plan.staging.size());
            plan.staging.insert(plan.staging.end(), runQuads.begin() + c.firstQuad,
                                runQuads.begin() + c.firstQuad + c.quadCount);
        }
        const Quad* placed = (ordered ? runQuads.data() : plan.staging.data()) + first;
        if (!plan.batches.empty()) {
            PlannedBatch& b = plan.batches.back();
            if (b.custom < 0 && b.texture == c.texture && b.state == c.state && b.blend == c.blend &&
                b.first + b.count == first) {
                b.count += c.quadCount;
                b.white = b.white && opaqueWhite(placed, c.quadCount);
                continue;
            }
        }
        plan.batches.push_back(PlannedBatch{-1, c.texture, c.state, c.blend, first, c.quadCount,
                                            !c.state && opaqueWhite(placed, c.quadCount)});
    }
    const std::vector<Quad>& source = ordered ? runQuads : plan.staging;
    plan.quads = source.data();
    plan.quadCount = source.size();
}

// 32-bit indices are read from the batch's own offset, so they must reach its last quad; 16-bit
// ones restart at 0 for every chunk of at most kShortIndexQuads.
uint32_t indexQuadsNeeded(const std::vector<PlannedBatch>& batches, bool uintIndices) {
    uint32_t needed = 0;
    for (const PlannedBatch& b : batches) needed = std::max(needed, uintIndices ? b.first + b.count : b.count);
    return uintIndices ? needed : std::min(needed, kShortIndexQuads);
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

// Merges pairs of rectangles that span the same columns and meet or overlap in rows (or the other
// way round) until no pair is left: the union of the pixels stays exactly the same.
void mergeTouching(std::vector<PixelRect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                PixelRect& a = rects[i];
                const PixelRect& b = rects[j];
                const bool sameColumns =
                    a.x == b.x && a.width == b.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
                const bool sameRows =
                    a.y == b.y && a.height == b.height && a.x <= b.x + b.width && b.x <= a.x + a.width;
                if (!sameColumns && !sameRows) continue;
                const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
                const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
                a = PixelRect{x0, y0, x1 - x0, y1 - y0};
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                merged = true;
            }
        }
    }
}

}  // namespace

std::vector<PixelRect> pixelRects(const std::vector<Rect>& parts, const int viewport[4], const Mat4& projection) {
    const float* m = projection.m;
    const auto pixelX = [&](float x) { return viewport[0] + (x * m[0] + m[12] + 1) * 0.5f * float(viewport[2]); };
    const auto pixelY = [&](float y) { return viewport[1] + (y * m[5] + m[13] + 1) * 0.5f * float(viewport[3]); };
    std::vector<PixelRect> out;
    for (const Rect& r : parts) {
        const float ax = pixelX(r.getMinX()), bx = pixelX(r.getMaxX()), ay = pixelY(r.getMinY()),
                    by = pixelY(r.getMaxY());
        const int x0 = int(std::floor(std::min(ax, bx))), x1 = int(std::ceil(std::max(ax, bx)));
        const int y0 = int(std::floor(std::min(ay, by))), y1 = int(std::ceil(std::max(ay, by)));
        if (x1 > x0 && y1 > y0) out.push_back(PixelRect{x0, y0, x1 - x0, y1 - y0});
    }
    mergeTouching(out);
    return out;
}

bool opaqueWhite(const Quad* quads, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if ((colourWord(q.bl) & colourWord(q.br) & colourWord(q.tl) & colourWord(q.tr)) != ~0u) return false;
    }
    return true;
}

void buildRenderPlan(std::vector<QuadRun>& commands, const std::vector<Quad>& quads, const PlanSettings& settings,
                     RenderPlan& plan) {
    const bool inOrder = sortByZ(commands);
    plan.cut = settings.removeHiddenSurfaces &&
               removeHiddenSurfaces(commands, quads, settings.projection, settings.viewport[2], settings.viewport[3],
                                    settings.cutCost, plan.cutRuns, plan.cutQuads,
                                    settings.wantShowingThrough ? &plan.showingThrough : nullptr);
    plan.clearRects.clear();
    if (plan.cut && settings.wantShowingThrough)
        plan.clearRects = pixelRects(plan.showingThrough, settings.viewport, settings.projection);
    if (plan.cut) {
        foldIntoBatches(plan.cutRuns, plan.cutQuads, true, plan);
    } else {
        foldIntoBatches(commands, quads, inOrder, plan);
    }
    plan.indexQuads = indexQuadsNeeded(plan.batches, settings.uintIndices);
}

BatchRecord describeBatch(const PlannedBatch& b, const Quad* quads, const Mat4& projection) {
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
    return r;
}

}  // namespace zen
