// Body-shape files: parsing into fixture definitions, reloading, and the files the cache refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GB2ShapeCache-x.h"
#include "GameTestSupport.h"

namespace {

using gametest::fixture;
using gametest::LogCapture;

class ShapeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache()->reset(); }
    void TearDown() override { cache()->reset(); }
    static GB2ShapeCache* cache() { return GB2ShapeCache::sharedGB2ShapeCache(); }

    static std::vector<const GB2ShapeCache::FixtureDef*> fixturesOf(const std::string& body) {
        std::vector<const GB2ShapeCache::FixtureDef*> out;
        const auto* def = cache()->getBodyDef(body);
        for (auto* f = def ? def->fixtures : nullptr; f; f = f->next) out.push_back(f);
        return out;
    }
    static bool hasVertex(const b2Shape* shape, float x, float y) {
        auto* poly = static_cast<const b2PolygonShape*>(shape);
        for (int i = 0; i < poly->m_count; ++i)
            if (std::abs(poly->m_vertices[i].x - x) < 1e-5f && std::abs(poly->m_vertices[i].y - y) < 1e-5f) return true;
        return false;
    }
};

TEST_F(ShapeCacheTest, PolygonVerticesAreDividedByTheRatioAndKeepTheirFixtureValues) {
    LogCapture log;
    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    EXPECT_FLOAT_EQ(cache()->getPtmRatio(), 32.0f);
    EXPECT_TRUE(log.has("ptmRatio = 32.000000"));

    const auto box = fixturesOf("Box");
    ASSERT_EQ(box.size(), 1u);
    const b2FixtureDef& fd = box[0]->fixture;
    ASSERT_EQ(fd.shape->GetType(), b2Shape::e_polygon);
    // (64, 32) points at 32 points per metre is (2, 1) m; the anchor (0.5, 0.5) moves nothing.
    EXPECT_TRUE(hasVertex(fd.shape, 2, 1));
    EXPECT_TRUE(hasVertex(fd.shape, 0, 0));
    EXPECT_FLOAT_EQ(fd.friction, 0.5f);
    EXPECT_FLOAT_EQ(fd.density, 2.0f);
    EXPECT_FLOAT_EQ(fd.restitution, 0.25f);
    EXPECT_FALSE(fd.isSensor);
    EXPECT_EQ(fd.filter.categoryBits, 3);
    EXPECT_EQ(fd.filter.maskBits, 0xFFFF);
    EXPECT_EQ(fd.filter.groupIndex, -2);
    EXPECT_EQ(box[0]->callbackData, 7);
    ASSERT_NE(fd.userData.pointer, 0u);
    EXPECT_EQ(*reinterpret_cast<const std::string*>(fd.userData.pointer), "deadly");

    const zen::Vec2 anchor = cache()->anchorPointForShape("Box");
    EXPECT_FLOAT_EQ(anchor.x, 0.5f);
    EXPECT_FLOAT_EQ(anchor.y, 0.5f);
}

TEST_F(ShapeCacheTest, OneEntryWithThreePolygonsGivesThreeLikeFixtures) {
    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    const auto triple = fixturesOf("Triple");
    ASSERT_EQ(triple.size(), 3u);
    for (const auto* f : triple) {
        EXPECT_FLOAT_EQ(f->fixture.friction, 0.3f);
        EXPECT_FLOAT_EQ(f->fixture.density, 1.5f);
        EXPECT_FLOAT_EQ(f->fixture.restitution, 0.1f);
        EXPECT_TRUE(f->fixture.isSensor);
        EXPECT_EQ(f->fixture.filter.categoryBits, 2);
        EXPECT_EQ(f->fixture.filter.maskBits, 5);
        // No "id" and no "userdataCbValue".
        EXPECT_EQ(f->fixture.userData.pointer, 0u);
        EXPECT_EQ(f->callbackData, 0);
    }
    // File order is kept: the third polygon is the square at y 2..3 m.
    EXPECT_TRUE(hasVertex(triple[2]->fixture.shape, 1, 3));
}

TEST_F(ShapeCacheTest, UnknownTypeAndOversizedPolygonAreSkippedTheRestIsKept) {
    LogCapture log;
    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    EXPECT_EQ(log.count("Assert failed: Unknown fixtureType"), 1);

    const auto mixed = fixturesOf("Mixed");
    // CHAIN: skipped; CIRCLE: kept; POLYGON entry: the 9-vertex outline skipped, the triangle kept.
    ASSERT_EQ(mixed.size(), 2u);
    ASSERT_EQ(mixed[0]->fixture.shape->GetType(), b2Shape::e_circle);
    auto* circle = static_cast<const b2CircleShape*>(mixed[0]->fixture.shape);
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(circle->m_p.y, 2.0f);
    EXPECT_FALSE(mixed[0]->fixture.isSensor);  // empty text
    EXPECT_FLOAT_EQ(mixed[1]->fixture.friction, 0.1f);
    EXPECT_FALSE(mixed[1]->fixture.isSensor);  // "false"
    EXPECT_EQ(static_cast<const b2PolygonShape*>(mixed[1]->fixture.shape)->m_count, 3);
}

TEST_F(ShapeCacheTest, LoadingAgainReplacesTheBodiesItNames) {
    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    const size_t bodies = cache()->getBodyCount();
    const std::string* deadly = reinterpret_cast<const std::string*>(fixturesOf("Box")[0]->fixture.userData.pointer);

    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    EXPECT_EQ(cache()->getBodyCount(), bodies);
    EXPECT_EQ(fixturesOf("Box").size(), 1u);

    cache()->addShapesWithFile(fixture("shapes/bodies_reloaded.plist"));
    EXPECT_EQ(cache()->getBodyCount(), bodies);
    const auto box = fixturesOf("Box");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_FLOAT_EQ(box[0]->fixture.friction, 0.9f);
    EXPECT_FLOAT_EQ(static_cast<const b2CircleShape*>(box[0]->fixture.shape)->m_radius, 0.5f);  // 8 / 16
    EXPECT_FLOAT_EQ(cache()->getPtmRatio(), 16.0f);
    // Fixtures made from the replaced definition still point at a live id text.
    EXPECT_EQ(*deadly, "deadly");
}

TEST_F(ShapeCacheTest, FilesThatCannotBeUsedChangeNothing) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"shapes/does_not_exist.plist", "Assert failed: Shape-file not found"},
        {"shapes/empty.plist", "Assert failed: plist file empty or not existing"},
    };
    cache()->addShapesWithFile(fixture("shapes/bodies_reloaded.plist"));
    for (const Case& c : cases) {
        LogCapture log;
        cache()->addShapesWithFile(fixture(c.file));
        EXPECT_EQ(log.count(c.message), 1) << c.file;
        EXPECT_EQ(cache()->getBodyCount(), 1u) << c.file;
    }
    // No ratio: every coordinate would be divided by zero, so nothing is added.
    LogCapture log;
    cache()->addShapesWithFile(fixture("shapes/no_ratio.plist"));
    EXPECT_FALSE(cache()->isBodyShapeAvailable("Ghost"));
    EXPECT_FALSE(log.errors().empty());
}

TEST_F(ShapeCacheTest, UnsupportedFormatIsReportedButStillRead) {
    LogCapture log;
    cache()->addShapesWithFile(fixture("shapes/format2.plist"));
    EXPECT_EQ(log.count("Assert failed: Format not supported"), 1);
    EXPECT_TRUE(cache()->isBodyShapeAvailable("Future"));
}

TEST_F(ShapeCacheTest, FixturesGoOntoABodyAndUnknownNamesAddNone) {
    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    b2World world(b2Vec2(0, -9.8f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);

    cache()->addFixturesToBody(body, "Triple");
    int count = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        ++count;
        EXPECT_TRUE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.3f);
    }
    EXPECT_EQ(count, 3);

    LogCapture log;
    cache()->addFixturesToBody(body, "Nobody");
    int after = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++after;
    EXPECT_EQ(after, 3);
    EXPECT_EQ(cache()->anchorPointForShape("Nobody"), zen::Vec2());
}

}  // namespace
