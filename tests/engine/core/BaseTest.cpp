// Base: transforms, matrices, rectangles, the engine's random numbers, logging, main-thread queue,
// reference counting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen::test {
namespace {

// Checks the small base pieces the engine rests on: transform and matrix arithmetic, random
// ranges, log filtering and the queue that carries work to the main thread. The tests need no
// director or scene, but the log sink, the log level, the queue and the C library's random series
// are shared by the whole process. The log tests therefore put the level back and remove their
// sink, and the queue tests start by clearing the queue. Two tests use real threads to check that
// nothing is lost when many post or log together.
TEST(MathTest, AffineCompositionInverseAndRectBounds) {
    AffineTransform scale{2, 0, 0, 3, 0, 0};
    AffineTransform move{1, 0, 0, 1, 10, 20};
    // "move after scale": (1, 1) -> (2, 3) -> (12, 23).
    Vec2 p = (move * scale).apply(Vec2(1, 1));
    EXPECT_EQ(p, Vec2(12, 23));
    // The rightmost factor acts first: (3, -7) is scaled to (6, -21), turned to (-21, -6) and
    // moved to (-11, 14).
    AffineTransform t = move * AffineTransform{0, -1, 1, 0, 0, 0} * scale;
    Vec2 back = t.inverse().apply(t.apply(Vec2(3, -7)));
    EXPECT_NEAR(back.x, 3, 1e-4f);
    EXPECT_NEAR(back.y, -7, 1e-4f);
    // A collapsed transform has no inverse; conversions stay finite.
    Vec2 q = AffineTransform{0, 0, 0, 0, 5, 5}.inverse().apply(Vec2(1, 2));
    EXPECT_EQ(q, Vec2(1, 2));

    Rect r = AffineTransform{0, -1, 1, 0, 0, 0}.apply(Rect(0, 0, 4, 2));  // turned 90 clockwise
    // The corner (4, 2) turns to (2, -4). The result is rebuilt from the smallest and largest
    // corners, so its size stays positive.
    EXPECT_EQ(r, Rect(0, -4, 2, 4));
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWithRect(Rect(3, -2, 1, 1)), Rect(0, -2, 4, 3));
}

TEST(MathTest, OrthographicMapsTheViewToClipSpace) {
    Mat4 m = Mat4::orthographic(0, 2048, 0, 1536, -1024, 1024);
    EXPECT_EQ(m.apply(Vec2(0, 0)), Vec2(-1, -1));
    EXPECT_EQ(m.apply(Vec2(2048, 1536)), Vec2(1, 1));
    AffineTransform t{0, 1, -1, 0, 100, 50};
    Mat4 combined = m * Mat4::fromAffine(t);
    // The combined matrix must match the two steps done in turn: t takes (7, 9) to (91, 57), which
    // then maps to clip space.
    Vec2 expected = m.apply(t.apply(Vec2(7, 9)));
    Vec2 actual = combined.apply(Vec2(7, 9));
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

// The game owns the C library's 48-bit series; engine randomness must not advance it.
TEST(MathTest, EngineRandomStaysInRangeAndLeavesTheGameSeriesAlone) {
    srand48(0x1234ABCD);
    long first = lrand48();
    // Seeding again rewinds the series, so after 2000 engine draws lrand48() returns the first
    // number only if none of them used it.
    srand48(0x1234ABCD);
    for (int i = 0; i < 1000; ++i) {
        float a = random0To1();
        float b = randomMinus1To1();
        ASSERT_GE(a, 0.0f);
        ASSERT_LT(a, 1.0f);
        ASSERT_GE(b, -1.0f);
        ASSERT_LE(b, 1.0f);
    }
    EXPECT_EQ(lrand48(), first);
}

TEST(LogTest, SinkGetsLinesAtOrAboveTheLevel) {
    std::vector<std::string> lines;
    LogLevel saved = getLogLevel();
    setLogSink(
        [&](LogLevel, const std::string& tag, const std::string& message) { lines.push_back(tag + ": " + message); });
    setLogLevel(LogLevel::Warning);
    ZLOG_INFO("Core", "dropped %d", 1);
    ZLOG_WARN("Core", "kept %d of %s", 2, "three");
    ZLOG_ERROR("Core", "%s", std::string(300, 'x').c_str());
    // The sink writes to a local vector, so it has to be removed before the test returns.
    setLogSink(nullptr);
    setLogLevel(saved);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Core: kept 2 of three");
    // The 300 characters plus the 6 of "Core: " show that a long message is not cut short.
    EXPECT_EQ(lines[1].size(), 306u);
}

TEST(MainThreadQueueTest, WorkPostedDuringADrainWaitsForTheNext) {
    MainThreadQueue& q = MainThreadQueue::instance();
    q.clear();
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        q.post([&] { ran.push_back(3); });
    });
    q.post([&] { ran.push_back(2); });
    // A drain runs only the work queued when it began. Otherwise a job that posts itself again
    // could keep one drain going forever.
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(q.pending(), 1u);
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueueTest, ConcurrentPostsFromManyThreads) {
    MainThreadQueue& q = MainThreadQueue::instance();
    q.clear();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on this thread, in drains
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++started;
            for (int i = 0; i < kPerThread; ++i) q.post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    size_t total = 0;
    while (started.load() < kThreads || total < static_cast<size_t>(kThreads * kPerThread)) {
        total += q.drain();
        std::this_thread::yield();
    }
    for (auto& th : threads) th.join();
    // With the threads joined nothing can be posted any more, so this last drain makes the total
    // final.
    total += q.drain();
    EXPECT_EQ(total, static_cast<size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        // Work from one thread must run in the order it was posted; the order between threads is
        // left open.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

// A recorder of plain vectors as the tests use: lines from several threads (the texture loader
// logs from its own) reach it one at a time, none lost, and a sink may log itself.
TEST(LogTest, LinesFromManyThreadsReachAPlainSinkOneAtATime) {
    std::vector<std::string> lines;
    int nested = 0;
    // The outer line is stored before the sink logs again, so the nested line ends up last.
    // Logging from inside the sink re-enters it on the same thread, which a plain lock held around
    // the call would block.
    setLogSink([&](LogLevel, const std::string& tag, const std::string& message) {
        lines.push_back(tag + ": " + message);
        if (message == "nest" && nested++ == 0) ZLOG_WARN("Core", "from inside the sink");
    });
    const LogLevel saved = getLogLevel();
    setLogLevel(LogLevel::Debug);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) ZLOG_DEBUG("Core", "thread %d line %d", t, i);
        });
    for (int i = 0; i < 200; ++i) ZLOG_DEBUG("Core", "main line %d", i);
    for (std::thread& th : threads) th.join();
    ZLOG_DEBUG("Core", "nest");
    setLogSink(nullptr);
    setLogLevel(saved);
    // Four threads and the main one log 200 lines each; "nest" and the line it sets off add two,
    // making 1002.
    EXPECT_EQ(lines.size(), 5u * 200 + 2);
    EXPECT_EQ(lines.back(), "Core: from inside the sink");
}

// A Ref that counts the live ones: each way of handing over ownership must free it exactly once.
struct Probe : Ref {
    static int live;
    Probe() { ++live; }
    ~Probe() override { --live; }
};
int Probe::live = 0;

TEST(RefTest, EachHandOverFreesTheObjectExactlyOnce) {
    AutoreleasePool::instance().drain();
    {
        RefPtr<Probe> adopted = adoptRef(new Probe());  // the creator's reference, no extra one
        EXPECT_EQ(adopted->getReferenceCount(), 1u);
        RefPtr<Ref> base = adopted;  // to a base class: one more owner
        RefPtr<Ref> moved = std::move(base);
        EXPECT_EQ(adopted->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Probe::live, 0);

    Probe* handedOut = nullptr;
    {
        RefPtr<Probe> made = adoptRef(new Probe());
        handedOut = autoreleased(made);  // a factory done with its object
    }
    EXPECT_EQ(handedOut->getReferenceCount(), 1u);  // the pool's
    EXPECT_EQ(Probe::live, 1);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::live, 0);

    {
        RefPtr<Probe> owner = adoptRef(new Probe());
        keepUntilFrameEnd(owner);
    }
    EXPECT_EQ(Probe::live, 1);  // the owner let go, the frame is not over
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::live, 0);
}

}  // namespace
}  // namespace zen::test
