// HiddenSurface — block cuts and top-down cover of a frame's quads (see the header).
//
// Every part drawn is a rectangle in world points whose corners are taken as they are from the
// quad, the block edges or the covering part's edges, so neighbouring parts share edges exactly and
// the rasteriser's fill rule gives each pixel to exactly one of them. Texture coordinates are the
// quad's own affine map evaluated at those corners.
#include "engine/render/HiddenSurface.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace zen {

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    float area() const { return empty() ? 0.0f : (x1 - x0) * (y1 - y0); }
};

Box intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool inside(const Box& a, const Box& b) {  // a within b
    return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1;
}

// The parts of r outside o, appended to out (r itself when they do not meet).
void subtract(const Box& r, const Box& o, std::vector<Box>& out) {
    if (o.x0 >= r.x1 || o.x1 <= r.x0 || o.y0 >= r.y1 || o.y1 <= r.y0) {
        out.push_back(r);
        return;
    }
    if (o.y0 > r.y0) out.push_back({r.x0, r.y0, r.x1, o.y0});
    if (o.y1 < r.y1) out.push_back({r.x0, o.y1, r.x1, r.y1});
    const float y0 = std::max(r.y0, o.y0), y1 = std::min(r.y1, o.y1);
    if (o.x0 > r.x0) out.push_back({r.x0, y0, o.x0, y1});
    if (o.x1 < r.x1) out.push_back({o.x1, y0, r.x1, y1});
}

constexpr size_t kMaxParts = 256;          // cuts stop before a part falls into more pieces
constexpr size_t kMaxOccluders = 128;      // solid parts remembered per stretch between custom commands
constexpr size_t kMaxBlockParts = 512;     // block parts of one quad
constexpr size_t kMaxShowingThrough = 16;  // uncovered parts worth telling apart

// What drawing a part costs, in pixels' worth of work: its pixels (a blended one a little more
// than one written as it is) and the rasteriser's setup (CutCost). A cut that leaves slivers behind
// to save a few hidden pixels costs more than it saves, and is not made.
struct PartCost {
    static constexpr float kBlended = 1.17f;  // a blended pixel against one written as it is
    CutCost setup;
    float sx = 1, sy = 1, ox = 0, oy = 0;  // world point → pixel

    float operator()(const Box& b, bool blended = true) const {
        const float x0 = (b.x0 - ox) * sx, x1 = (b.x1 - ox) * sx, y0 = (b.y0 - oy) * sy, y1 = (b.y1 - oy) * sy;
        const float t = std::max(setup.tile, 1.0f);
        const float tilesX = std::floor(std::max(x1 - 0.001f, x0) / t) - std::floor(x0 / t) + 1;
        const float tilesY = std::floor(std::max(y1 - 0.001f, y0) / t) - std::floor(y0 / t) + 1;
        return (x1 - x0) * (y1 - y0) * (blended ? kBlended : 1.0f) + tilesX * tilesY * setup.perTile + setup.perPart;
    }
};

// What of `b` the occluders (biggest first) leave showing, in `parts`: a part is cut only where the
// pieces cost less than the part, and the cuts stop before the pieces get too many, so the parts
// may still hold some hidden fill but never miss a visible pixel.
void showing(const Box& b, const std::vector<Box>& occluders, const PartCost& cost, std::vector<Box>& parts,
             std::vector<Box>& scratch) {
    parts.assign(1, b);
    for (const Box& o : occluders) {
        if (o.x0 >= b.x1 || o.x1 <= b.x0 || o.y0 >= b.y1 || o.y1 <= b.y0) continue;
        scratch.clear();
        for (const Box& p : parts) {
            if (o.x0 >= p.x1 || o.x1 <= p.x0 || o.y0 >= p.y1 || o.y1 <= p.y0) {
                scratch.push_back(p);  // untouched
                continue;
            }
            const size_t before = scratch.size();
            subtract(p, o, scratch);
            float pieces = 0;
            for (size_t i = before; i < scratch.size(); ++i) pieces += cost(scratch[i]);
            if (pieces >= cost(p)) {
                scratch.resize(before);
                scratch.push_back(p);
            }
        }
        if (scratch.size() > kMaxParts) return;
        parts.swap(scratch);
        if (parts.empty()) return;
    }
}

bool sameColour(const QuadVertex& a, const QuadVertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool near(float a, float b) {
    return std::abs(a - b) <= 1e-6f * std::max(1.0f, std::max(std::abs(a), std::abs(b)));
}

// A quad that is an axis-aligned rectangle with one colour and an affine texture map: it can be cut
// into rectangles that draw exactly its pixels.
struct Cuttable {
    const Quad* q = nullptr;
    float dx = 0, dy = 0;  // world: x = bl.x + s·dx, y = bl.y + t·dy

    bool set(const Quad& quad) {
        q = &quad;
        if (quad.bl.y != quad.br.y || quad.tl.y != quad.tr.y || quad.bl.x != quad.tl.x || quad.br.x != quad.tr.x)
            return false;
        dx = quad.br.x - quad.bl.x;
        dy = quad.tl.y - quad.bl.y;
        if (dx == 0 || dy == 0) return false;
        if (!sameColour(quad.bl, quad.br) || !sameColour(quad.bl, quad.tl) || !sameColour(quad.bl, quad.tr))
            return false;
        return near(quad.tr.u, quad.br.u + quad.tl.u - quad.bl.u) && near(quad.tr.v, quad.br.v + quad.tl.v - quad.bl.v);
    }
    Box box() const {
        return {std::min(q->bl.x, q->br.x), std::min(q->bl.y, q->tl.y), std::max(q->bl.x, q->br.x),
                std::max(q->bl.y, q->tl.y)};
    }
    QuadVertex at(float x, float y) const {
        const float s = (x - q->bl.x) / dx, t = (y - q->bl.y) / dy;
        QuadVertex v = q->bl;
        v.x = x;
        v.y = y;
        v.u = q->bl.u + s * (q->br.u - q->bl.u) + t * (q->tl.u - q->bl.u);
        v.v = q->bl.v + s * (q->br.v - q->bl.v) + t * (q->tl.v - q->bl.v);
        return v;
    }
    Quad part(const Box& b) const { return Quad{at(b.x0, b.y0), at(b.x1, b.y0), at(b.x0, b.y1), at(b.x1, b.y1)}; }
};

struct BlockPart {
    Box box;
    bool solid;
};

// How a quad's picture falls into blocks, in fractions of the quad (0 at bl, 1 at br / tl): the
// edges between block columns and rows, and the merged runs of solid and of mixed blocks. It only
// depends on the picture and the quad's texture coordinates, so it is kept between frames.
struct BlockLayout {
    struct Part {
        uint32_t x0, x1, y0, y1;  // edge indices
        bool solid;
    };
    std::vector<float> xs, ys;
    std::vector<Part> parts;
    std::vector<Part> hiding;  // the biggest all-solid rectangles, biggest first
    bool ok = false;
};

constexpr int kMaxHidingRects = 8;
constexpr uint64_t kMinHidingBlocks = 4;  // 2 × 2 blocks; the screen area decides the rest

// The biggest all-solid rectangles of a grid of blocks (`solid`, cols × rows, row by row), biggest
// first, taken one after the other: a shape hides what is under it in a few big pieces, where the
// runs of its rows would make slivers of everything they cut.
void hidingRectangles(std::vector<uint8_t>& solid, uint32_t cols, uint32_t rows, std::vector<BlockLayout::Part>& out) {
    std::vector<uint32_t> height(cols + 1), stack;
    for (int n = 0; n < kMaxHidingRects; ++n) {
        uint64_t best = 0;
        BlockLayout::Part found{0, 0, 0, 0, true};
        std::fill(height.begin(), height.end(), 0u);
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < cols; ++x) height[x] = solid[size_t(y) * cols + x] ? height[x] + 1 : 0;
            stack.clear();
            for (uint32_t x = 0; x <= cols; ++x) {  // height[cols] stays 0 and empties the stack
                while (!stack.empty() && height[stack.back()] >= height[x]) {
                    const uint32_t h = height[stack.back()];
                    stack.pop_back();
                    const uint32_t left = stack.empty() ? 0 : stack.back() + 1;
                    const uint64_t area = uint64_t(h) * (x - left);
                    if (area > best) best = area, found = {left, x, y + 1 - h, y + 1, true};
                }
                stack.push_back(x);
            }
        }
        if (best < kMinHidingBlocks) return;
        out.push_back(found);
        for (uint32_t y = found.y0; y < found.y1; ++y)
            std::fill_n(solid.begin() + std::ptrdiff_t(size_t(y) * cols + found.x0), found.x1 - found.x0, uint8_t(0));
    }
}

// Edges along one axis of the blocks between texel coordinates `from` and `to` (fractions from 0
// to 1), with the block index of each stretch.
void blockEdges(float texelFrom, float texelTo, std::vector<float>& edges, std::vector<int>& blocks) {
    edges.clear();
    blocks.clear();
    const float lo = std::min(texelFrom, texelTo), hi = std::max(texelFrom, texelTo);
    const int first = int(std::floor(lo / kAlphaBlock)), last = int(std::ceil(hi / kAlphaBlock)) - 1;
    edges.push_back(0);
    const bool rising = texelTo > texelFrom;
    for (int i = 0; i <= last - first; ++i) {
        const int block = rising ? first + i : last - i;
        blocks.push_back(block);
        if (i == last - first) break;
        const float edgeTexel = float(rising ? (block + 1) * kAlphaBlock : block * kAlphaBlock);
        edges.push_back((edgeTexel - texelFrom) / (texelTo - texelFrom));
    }
    edges.push_back(1);
}

void layOut(const Quad& q, const Texture2D& texture, bool mayBeSolid, BlockLayout& out) {
    out = BlockLayout{};
    const float w = float(texture.getPixelsWide()), h = float(texture.getPixelsHigh());
    // Texel change along the quad's x (bl → br) and y (bl → tl).
    const float usx = (q.br.u - q.bl.u) * w, vsx = (q.br.v - q.bl.v) * h;
    const float uty = (q.tl.u - q.bl.u) * w, vty = (q.tl.v - q.bl.v) * h;
    bool rotated;
    if (usx != 0 && vsx == 0 && uty == 0 && vty != 0) {
        rotated = false;
    } else if (usx == 0 && vsx != 0 && uty != 0 && vty == 0) {
        rotated = true;
    } else {
        return;
    }
    std::vector<int> xBlocks, yBlocks;
    const float u0 = q.bl.u * w, v0 = q.bl.v * h;
    // Along x the texel coordinate is u (or v when the frame lies rotated in the sheet).
    blockEdges(rotated ? v0 : u0, rotated ? v0 + vsx : u0 + usx, out.xs, xBlocks);
    blockEdges(rotated ? u0 : v0, rotated ? u0 + uty : v0 + vty, out.ys, yBlocks);
    // A picture a few blocks across has little to cut; a huge one would take too long.
    if (xBlocks.size() < 4 || yBlocks.size() < 4 || xBlocks.size() * yBlocks.size() > 1u << 16) return;
    // One row of blocks at a time (rows along y), runs along x; equal runs of consecutive rows merge.
    struct Run {
        uint32_t from, to;  // x stretches [from, to)
        bool solid;
        uint32_t row0;
    };
    std::vector<Run> open, next;
    std::vector<uint8_t> solid(xBlocks.size() * yBlocks.size(), 0);
    for (uint32_t row = 0; row <= yBlocks.size(); ++row) {
        next.clear();
        if (row < yBlocks.size()) {
            uint32_t i = 0;
            while (i < xBlocks.size()) {
                const auto kind = [&](uint32_t k) {
                    const AlphaBlock b = rotated ? texture.alphaBlock(yBlocks[row], xBlocks[k])
                                                 : texture.alphaBlock(xBlocks[k], yBlocks[row]);
                    return b == kBlockSolid && !mayBeSolid ? kBlockMixed : b;
                };
                const AlphaBlock k = kind(i);
                uint32_t j = i + 1;
                while (j < xBlocks.size() && kind(j) == k) ++j;
                if (k != kBlockClear) next.push_back({i, j, k == kBlockSolid, row});
                if (k == kBlockSolid)
                    std::fill_n(solid.begin() + std::ptrdiff_t(row * xBlocks.size() + i), j - i, uint8_t(1));
                i = j;
            }
        }
        // Runs of the row above that go on unchanged keep their start row.
        for (Run& r : next) {
            for (const Run& o : open) {
                if (o.from == r.from && o.to == r.to && o.solid == r.solid) r.row0 = o.row0;
            }
        }
        for (const Run& o : open) {
            bool continues = false;
            for (const Run& r : next) continues = continues || (r.row0 == o.row0 && r.from == o.from && r.to == o.to);
            if (!continues) out.parts.push_back({o.from, o.to, o.row0, row, o.solid});
        }
        open.swap(next);
        if (out.parts.size() > kMaxBlockParts) return;
    }
    hidingRectangles(solid, uint32_t(xBlocks.size()), uint32_t(yBlocks.size()), out.hiding);
    out.ok = true;
}

// Layouts of the quads seen lately, by picture and texture coordinates.
const BlockLayout& layoutFor(const Quad& q, const Texture2D& texture, bool mayBeSolid) {
    struct Entry {
        uint64_t serial;
        float uv[6];
        bool mayBeSolid;
        BlockLayout layout;
    };
    static thread_local std::vector<Entry> cache;
    const float uv[6] = {q.bl.u, q.bl.v, q.br.u, q.br.v, q.tl.u, q.tl.v};
    for (const Entry& e : cache) {
        if (e.serial == texture.getSerial() && e.mayBeSolid == mayBeSolid && std::equal(uv, uv + 6, e.uv))
            return e.layout;
    }
    if (cache.size() >= 256) cache.clear();
    cache.push_back(Entry{texture.getSerial(), {uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]}, mayBeSolid, {}});
    layOut(q, texture, mayBeSolid, cache.back().layout);
    return cache.back().layout;
}

// Cuts a cuttable quad along its picture's blocks: clear ones left out, runs of solid and of mixed
// blocks merged into rectangles. False when the map does not line up with the blocks.
bool blockParts(const Cuttable& c, const Texture2D& texture, bool mayBeSolid, std::vector<BlockPart>& out,
                std::vector<Box>& hiding) {
    out.clear();
    hiding.clear();
    const BlockLayout& layout = layoutFor(*c.q, texture, mayBeSolid);
    if (!layout.ok) return false;
    const Quad& q = *c.q;
    // World edges; the quad's own ones exactly as they are, so its outline does not move.
    static thread_local std::vector<float> xs, ys;
    const auto edges = [](const std::vector<float>& fractions, float from, float to, std::vector<float>& world) {
        world.resize(fractions.size());
        for (size_t i = 0; i < fractions.size(); ++i) world[i] = from + (to - from) * fractions[i];
        world.front() = from;
        world.back() = to;
    };
    edges(layout.xs, q.bl.x, q.br.x, xs);
    edges(layout.ys, q.bl.y, q.tl.y, ys);
    const auto box = [&](const BlockLayout::Part& p) {
        const float x0 = xs[p.x0], x1 = xs[p.x1], y0 = ys[p.y0], y1 = ys[p.y1];
        return Box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    };
    for (const BlockLayout::Part& p : layout.parts) out.push_back({box(p), p.solid});
    for (const BlockLayout::Part& p : layout.hiding) hiding.push_back(box(p));
    return true;
}

bool blendHidesWhatIsBehind(BlendFunc b) {  // with source alpha 1 the result is the source
    return (b.src == GL_ONE || b.src == GL_SRC_ALPHA) && b.dst == GL_ONE_MINUS_SRC_ALPHA;
}
bool blendKeepsDestinationForClear(BlendFunc b) {  // a clear premultiplied texel adds nothing
    return (b.src == GL_ONE || b.src == GL_SRC_ALPHA) && (b.dst == GL_ONE_MINUS_SRC_ALPHA || b.dst == GL_ONE);
}

struct Emitted {
    uint32_t run;
    BlendFunc blend;
    Quad quad;
};

// The target in world points; false for a rotated or degenerate projection (nothing is cut then).
bool targetInWorld(const Mat4& projection, Box& screen) {
    const float* m = projection.m;
    if (m[1] != 0 || m[4] != 0 || m[0] == 0 || m[5] == 0) return false;
    const float ax = (-1 - m[12]) / m[0], bx = (1 - m[12]) / m[0];
    const float ay = (-1 - m[13]) / m[5], by = (1 - m[13]) / m[5];
    screen = Box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    return true;
}

PartCost partCostFor(const Box& screen, int targetWidth, int targetHeight, const CutCost& cutCost) {
    PartCost cost;
    cost.setup = cutCost;
    if (targetWidth > 0 && targetHeight > 0) {
        cost.sx = float(targetWidth) / (screen.x1 - screen.x0);
        cost.sy = float(targetHeight) / (screen.y1 - screen.y0);
    }
    cost.ox = screen.x0;
    cost.oy = screen.y0;
    return cost;
}

// Only frames with a big picture to cut have anything to gain.
bool worthCutting(const std::vector<QuadRun>& runs, const std::vector<Quad>& quads, const Box& screen, float bigArea) {
    for (const QuadRun& r : runs) {
        if (r.custom >= 0 || r.state || !r.texture->hasAlphaBlocks()) continue;
        for (uint32_t i = r.firstQuad; i < r.firstQuad + r.quadCount; ++i) {
            const Quad& q = quads[i];
            // Its own area first (clipping only takes away): most quads of a busy frame are small.
            const float ux = q.br.x - q.bl.x, uy = q.br.y - q.bl.y, vx = q.tl.x - q.bl.x, vy = q.tl.y - q.bl.y;
            if (std::abs(ux * vy - uy * vx) < bigArea) continue;
            const Box b{std::min(q.bl.x, q.br.x), std::min(q.bl.y, q.tl.y), std::max(q.bl.x, q.br.x),
                        std::max(q.bl.y, q.tl.y)};
            if (intersect(b, screen).area() >= bigArea) return true;
        }
    }
    return false;
}

// The walk from the top of the frame down: every quad is left out where the solid parts above
// hide it, big pictures are cut along their blocks, and their biggest solid rectangles hide what
// comes below. What is kept goes to `emitted`, top first.
class TopDownCut {
public:
    TopDownCut(const Box& screen, const PartCost& cost)
        : screen_(screen),
          cost_(cost),
          bigArea_(screen.area() / 256),
          smallSolid_(screen.area() / 256),
          tinySolid_(screen.area() / 4096) {
        emitted_.clear();
        occluders_.clear();
    }

    void walk(const std::vector<QuadRun>& runs, const std::vector<Quad>& quads) {
        for (size_t ri = runs.size(); ri-- > 0;) {
            const QuadRun& r = runs[ri];
            if (r.custom >= 0) {  // may draw anything: nothing above it hides what is below
                occluders_.clear();
                emitted_.push_back(Emitted{uint32_t(ri), r.blend, Quad{}});
                continue;
            }
            for (uint32_t qi = r.firstQuad + r.quadCount; qi-- > r.firstQuad;) cutQuad(uint32_t(ri), r, quads[qi]);
        }
    }

    // The parts of the target the solid parts met since the last custom command leave uncovered
    // (each cut made, the whole target when they are too many).
    void showingThrough(std::vector<Rect>& out) {
        PartCost everyCut;
        everyCut.setup = CutCost{0, 0, 1};
        showing(screen_, occluders_, everyCut, parts_, scratch_);
        if (parts_.size() > kMaxShowingThrough) parts_.assign(1, screen_);
        for (const Box& p : parts_) out.emplace_back(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
    }

    const std::vector<Emitted>& emitted() const { return emitted_; }

private:
    void cutQuad(uint32_t ri, const QuadRun& r, const Quad& q) {
        const float xs[4] = {q.bl.x, q.br.x, q.tl.x, q.tr.x}, ys[4] = {q.bl.y, q.br.y, q.tl.y, q.tr.y};
        const Box bounds{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                         *std::max_element(ys, ys + 4)};
        const Box onScreen = intersect(bounds, screen_);
        if (onScreen.empty()) return;
        for (const Box& o : occluders_)
            if (inside(onScreen, o)) return;
        Cuttable cut;
        if (onScreen.area() < bigArea_ || !cut.set(q)) {
            // Small or not a plain rectangle: drawn whole unless the parts above hide all of it.
            if (!occluders_.empty()) {
                showing(onScreen, occluders_, cost_, parts_, scratch_);
                if (parts_.empty()) return;
            }
            emitted_.push_back(Emitted{ri, r.blend, q});
            return;
        }
        cutAlongBlocks(ri, r, cut, onScreen);
    }

    void cutAlongBlocks(uint32_t ri, const QuadRun& r, const Cuttable& cut, const Box& onScreen) {
        const Quad& q = *cut.q;
        const bool defaultProgram = r.state == nullptr;
        const bool mayBeSolid = defaultProgram && q.bl.a == 255 && blendHidesWhatIsBehind(r.blend);
        const bool mayDropClear = defaultProgram && blendKeepsDestinationForClear(r.blend);
        blocks_.clear();
        hiding_.clear();
        if (!mayDropClear || !blockParts(cut, *r.texture, mayBeSolid, blocks_, hiding_)) {
            blocks_.assign(1, BlockPart{cut.box(), false});
        }
        // What hides the quads below: the biggest solid rectangles, however the quad is drawn.
        solidHere_.clear();
        for (const Box& h : hiding_) {
            const Box b = intersect(h, screen_);
            if (b.area() >= tinySolid_) solidHere_.push_back(b);
        }
        if (blocks_.size() > 1 && partsCostMore(onScreen)) blocks_.assign(1, BlockPart{cut.box(), false});
        emitBlockParts(ri, r, cut);
        rememberSolidHere();
    }

    // Where the block parts cost more than the quad drawn whole, it is drawn whole.
    bool partsCostMore(const Box& onScreen) const {
        float partsCost = 0;
        for (const BlockPart& part : blocks_) {
            const Box b = intersect(part.box, screen_);
            if (!b.empty()) partsCost += cost_(b, !(part.solid && b.area() >= smallSolid_));
        }
        return partsCost >= cost_(onScreen);
    }

    // Small solid parts keep the quad's blend (one draw call instead of many) but still hide what
    // is under them; solid parts are drawn before the rest (they do not overlap).
    void emitBlockParts(uint32_t ri, const QuadRun& r, const Cuttable& cut) {
        for (int pass = 0; pass < 2; ++pass) {
            for (const BlockPart& part : blocks_) {
                const Box b = intersect(part.box, screen_);
                if (b.empty()) continue;
                const bool solid = part.solid && b.area() >= smallSolid_;
                if (solid != (pass == 1)) continue;
                showing(b, occluders_, cost_, parts_, scratch_);
                for (const Box& p : parts_)
                    emitted_.push_back(Emitted{ri, solid ? opaqueBlend() : r.blend, cut.part(p)});
            }
        }
    }

    // Biggest first; the smallest go when there are too many.
    void rememberSolidHere() {
        for (const Box& b : solidHere_) {
            const auto at =
                std::find_if(occluders_.begin(), occluders_.end(), [&](const Box& o) { return o.area() < b.area(); });
            occluders_.insert(at, b);
            if (occluders_.size() > kMaxOccluders) occluders_.pop_back();
        }
    }

    const Box screen_;
    const PartCost cost_;
    const float bigArea_, smallSolid_, tinySolid_;  // cut along blocks; drawn without blending; hides others
    // Kept between frames for their capacity.
    static thread_local std::vector<Emitted> emitted_;
    static thread_local std::vector<Box> occluders_, parts_, scratch_, solidHere_, hiding_;
    static thread_local std::vector<BlockPart> blocks_;
};

thread_local std::vector<Emitted> TopDownCut::emitted_;
thread_local std::vector<Box> TopDownCut::occluders_, TopDownCut::parts_, TopDownCut::scratch_, TopDownCut::solidHere_,
    TopDownCut::hiding_;
thread_local std::vector<BlockPart> TopDownCut::blocks_;

// Back into drawing order, runs rebuilt over the parts kept.
void rebuildRuns(const std::vector<Emitted>& emitted, const std::vector<QuadRun>& runs, std::vector<QuadRun>& outRuns,
                 std::vector<Quad>& outQuads) {
    for (size_t i = emitted.size(); i-- > 0;) {
        const Emitted& e = emitted[i];
        const QuadRun& r = runs[e.run];
        if (r.custom >= 0) {
            outRuns.push_back(r);
            continue;
        }
        const auto first = uint32_t(outQuads.size());
        outQuads.push_back(e.quad);
        if (!outRuns.empty()) {
            QuadRun& last = outRuns.back();
            if (last.custom < 0 && last.z == r.z && last.texture == r.texture && last.state == r.state &&
                last.blend == e.blend && last.firstQuad + last.quadCount == first) {
                ++last.quadCount;
                continue;
            }
        }
        outRuns.push_back(QuadRun{r.z, -1, r.texture, r.state, e.blend, first, 1});
    }
}

}  // namespace

bool removeHiddenSurfaces(const std::vector<QuadRun>& runs, const std::vector<Quad>& quads, const Mat4& projection,
                          int targetWidth, int targetHeight, const CutCost& cutCost, std::vector<QuadRun>& outRuns,
                          std::vector<Quad>& outQuads, std::vector<Rect>* showingThrough) {
    outRuns.clear();
    outQuads.clear();
    if (showingThrough) showingThrough->clear();
    Box screen;
    if (!targetInWorld(projection, screen)) return false;
    if (!worthCutting(runs, quads, screen, screen.area() / 256)) return false;
    TopDownCut cut(screen, partCostFor(screen, targetWidth, targetHeight, cutCost));
    cut.walk(runs, quads);
    // Left now are the solid parts drawn before any custom command.
    if (showingThrough) cut.showingThrough(*showingThrough);
    rebuildRuns(cut.emitted(), runs, outRuns, outQuads);
    return true;
}

}  // namespace zen
