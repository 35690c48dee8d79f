// The batch plan of a frame, worked out with no GL context: ordering, where batches break, which
// batches may skip the colour multiply, how far the index buffer must reach, and the clear's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderPlan.h"

namespace zen {
namespace {

// Stand-ins for textures and program states: the plan compares them and never looks inside.
Texture2D* const kSheet = reinterpret_cast<Texture2D*>(uintptr_t(0x1000));
Texture2D* const kOther = reinterpret_cast<Texture2D*>(uintptr_t(0x2000));
ProgramState* const kBlur = reinterpret_cast<ProgramState*>(uintptr_t(0x3000));

Quad quadOf(float tag, uint8_t alpha = 255) {
    QuadVertex v{tag, tag, 255, 255, 255, alpha, 0, 0};
    return Quad{v, v, v, v};
}

// A queue built like the renderer's: one run per entry, each of `count` quads tagged with its run.
struct Queue {
    std::vector<QuadRun> runs;
    std::vector<Quad> quads;
    void add(float z, Texture2D* t, ProgramState* s = nullptr, BlendFunc b = BlendFunc::premultiplied(),
             uint32_t count = 1, uint8_t alpha = 255) {
        const auto first = uint32_t(quads.size());
        for (uint32_t i = 0; i < count; ++i) quads.push_back(quadOf(float(runs.size()), alpha));
        runs.push_back(QuadRun{z, -1, t, s, b, first, count});
    }
    void addCustom(float z, int index) { runs.push_back(QuadRun{z, index, nullptr, nullptr, {}, 0, 0}); }
};

RenderPlan planOf(Queue& q, bool uintIndices = true) {
    PlanSettings settings;
    settings.removeHiddenSurfaces = false;  // the cut has tests of its own, with pictures on a GL target
    settings.uintIndices = uintIndices;
    RenderPlan plan;
    buildRenderPlan(q.runs, q.quads, settings, plan);
    return plan;
}

TEST(RenderPlan, ConsecutiveRunsShareABatchUntilTextureProgramBlendOrACustomCommandChanges) {
    struct Case {
        const char* name;
        void (*second)(Queue&);
        size_t batches;
    };
    const Case cases[] = {
        {"same state, other z", [](Queue& q) { q.add(2, kSheet); }, 1},
        {"texture", [](Queue& q) { q.add(2, kOther); }, 2},
        {"program state", [](Queue& q) { q.add(2, kSheet, kBlur); }, 2},
        {"blend", [](Queue& q) { q.add(2, kSheet, nullptr, BlendFunc::additive()); }, 2},
        {"custom command between", [](Queue& q) { q.addCustom(1.5f, 0), q.add(2, kSheet); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queue q;
        q.add(1, kSheet, nullptr, BlendFunc::premultiplied(), 3);
        c.second(q);
        const RenderPlan plan = planOf(q);
        ASSERT_EQ(plan.batches.size(), c.batches);
        EXPECT_EQ(plan.batches.front().count, c.batches == 1 ? 4u : 3u);
        EXPECT_EQ(plan.quadCount, 4u);
    }
}

TEST(RenderPlan, OrdersByZKeepingQueueOrderForTiesAndLaysTheQuadsOutInDrawingOrder) {
    Queue q;
    q.add(5, kSheet);   // run 0
    q.add(1, kOther);   // run 1
    q.add(5, kOther);   // run 2: ties with run 0, stays after it
    q.addCustom(3, 7);  // between z 1 and z 5
    q.add(1, kOther);   // run 3: same z and state as run 1, joins it
    const RenderPlan plan = planOf(q);
    ASSERT_EQ(plan.batches.size(), 4u);
    EXPECT_EQ(plan.batches[0].texture, kOther);
    EXPECT_EQ(plan.batches[0].count, 2u);
    EXPECT_EQ(plan.batches[1].custom, 7);
    EXPECT_EQ(plan.batches[2].texture, kSheet);
    EXPECT_EQ(plan.batches[3].texture, kOther);
    ASSERT_EQ(plan.quadCount, 4u);
    // The uploaded quads run in drawing order, tagged with the run they came from.
    const float expectedTags[] = {1, 4, 0, 2};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(plan.quads[i].bl.x, expectedTags[i]) << i;
    for (const PlannedBatch& b : plan.batches) {
        if (b.custom < 0) {
            EXPECT_LE(b.first + b.count, plan.quadCount);
        }
    }
}

TEST(RenderPlan, OnlyBatchesOfOpaqueWhiteQuadsWithTheDefaultProgramSkipTheColour) {
    Queue q;
    q.add(1, kSheet);  // white
    q.add(2, kOther);  // white, then joined by a faded run
    q.add(3, kOther, nullptr, BlendFunc::premultiplied(), 1, 128);
    q.add(4, kSheet, kBlur);  // a node's own program: never
    const RenderPlan plan = planOf(q);
    ASSERT_EQ(plan.batches.size(), 3u);
    EXPECT_TRUE(plan.batches[0].white);
    EXPECT_FALSE(plan.batches[1].white);
    EXPECT_FALSE(plan.batches[2].white);
}

TEST(RenderPlan, IndexBufferReachesTheLastQuadWith32BitIndicesAndTheLongestChunkWith16Bit) {
    Queue q;
    q.add(1, kSheet, nullptr, BlendFunc::premultiplied(), 10);
    q.add(2, kOther, nullptr, BlendFunc::premultiplied(), 20000);
    q.add(3, kSheet, nullptr, BlendFunc::premultiplied(), 5);
    Queue copy = q;
    EXPECT_EQ(planOf(q, true).indexQuads, 20015u);
    EXPECT_EQ(planOf(copy, false).indexQuads, kShortIndexQuads);  // 16-bit batches draw in chunks
}

TEST(RenderPlan, ClearRectanglesRoundOutwardsAndMergeOnlyWhereTheUnionIsARectangle) {
    const int viewport[4] = {0, 0, 128, 128};
    const Mat4 projection = Mat4::orthographic(0, 256, 0, 256, -1, 1);  // two points a pixel, exactly
    struct Case {
        const char* name;
        std::vector<Rect> parts;
        std::vector<PixelRect> expected;
    };
    const Case cases[] = {
        {"rounded outwards", {Rect(1, 1, 3, 3)}, {{0, 0, 2, 2}}},
        {"a strip in pieces", {Rect(0, 0, 8, 4), Rect(0, 4, 8, 100), Rect(0, 104, 8, 96)}, {{0, 0, 4, 100}}},
        {"side by side", {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)}, {{0, 0, 10, 5}}},
        {"an L stays two", {Rect(0, 0, 8, 200), Rect(8, 0, 4, 4)}, {{0, 0, 4, 100}, {4, 0, 2, 2}}},
        {"apart stays apart", {Rect(0, 0, 8, 8), Rect(0, 100, 8, 8)}, {{0, 0, 4, 4}, {0, 50, 4, 4}}},
        {"nothing left", {Rect(10, 10, 0, 5)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixelRects(c.parts, viewport, projection), c.expected);
    }
}

}  // namespace
}  // namespace zen
