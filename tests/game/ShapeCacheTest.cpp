// Body-shape files: parsing into fixture definitions, reloading, and the files the cache refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GB2ShapeCache-x.h"
#include "GameTestSupport.h"

namespace {

using gametest::fixture;
using gametest::LogCapture;

// Loads body-shape plists into the shared GB2ShapeCache and checks the fixture definitions that
// come out, from plain values to damaged files. The cache is one object for the whole process, so
// it is reset before and after a test; otherwise bodies and the ratio would leak into the next
// one. Tests load with addShapesWithFile, read the result through fixturesOf, and compare polygon
// corners with hasVertex. Where messages matter, a LogCapture has to exist before the load it
// observes. Some tests also put the fixtures on a real Box2D body to show that the engine accepts
// them.
class ShapeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache()->reset(); }
    void TearDown() override { cache()->reset(); }
    static GB2ShapeCache* cache() { return GB2ShapeCache::sharedGB2ShapeCache(); }

    // Follows the definition's linked list from its head, so the result has the cache's own order.
    // An unknown body has no definition and gives an empty vector, which lets a size check also
    // prove that a body was refused. The pointers are borrowed from the cache: fetch a new list
    // after a reset or reload.
    static std::vector<const GB2ShapeCache::FixtureDef*> fixturesOf(const std::string& body) {
        std::vector<const GB2ShapeCache::FixtureDef*> out;
        const auto* def = cache()->getBodyDef(body);
        for (auto* f = def ? def->fixtures.get() : nullptr; f; f = f->next.get()) out.push_back(f);
        return out;
    }
    // Looks for the corner at any index, because Box2D builds a convex hull and may reorder the
    // points it was given. Coordinates are in metres, after the division by the ratio. The cast is
    // unchecked, so call this only for a polygon shape.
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
    // An assert, not an expect: the next line indexes the vector and must not run if it is empty.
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
    // In Box2D, fixtures sharing a negative group index do not collide with one another, so losing
    // the sign would reverse the meaning.
    EXPECT_EQ(fd.filter.groupIndex, -2);
    EXPECT_EQ(box[0]->callbackData, 7);
    // The id travels as the address of a std::string stored in an integer field. Zero means no id,
    // so this must be asserted before the value is cast back and read.
    ASSERT_NE(fd.userData.pointer, 0u);
    EXPECT_EQ(*reinterpret_cast<const std::string*>(fd.userData.pointer), "deadly");

    const zen::Vec2 anchor = cache()->anchorPointForShape("Box");
    EXPECT_FLOAT_EQ(anchor.x, 0.5f);
    EXPECT_FLOAT_EQ(anchor.y, 0.5f);
}

// One plist entry can hold several polygons, while a Box2D fixture has one shape. The entry is
// therefore split into a fixture per polygon, and the loop checks that the entry's values were
// copied to all three, not just the first.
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
    // Exactly one, so the message belongs to the CHAIN entry alone; the oversized polygon must not
    // be reported as an unknown type.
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
    // Three vertices show that the survivor is the triangle and not a cut-down version of the
    // 9-vertex outline.
    EXPECT_EQ(static_cast<const b2PolygonShape*>(mixed[1]->fixture.shape)->m_count, 3);
}

TEST_F(ShapeCacheTest, LoadingAgainReplacesTheBodiesItNames) {
    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    const size_t bodies = cache()->getBodyCount();
    // Kept as a raw pointer across both reloads below on purpose, since a live Box2D fixture would
    // hold the same address in its user data.
    const std::string* deadly = reinterpret_cast<const std::string*>(fixturesOf("Box")[0]->fixture.userData.pointer);

    cache()->addShapesWithFile(fixture("shapes/bodies.plist"));
    EXPECT_EQ(cache()->getBodyCount(), bodies);
    // Still one fixture: the second load replaces the list and does not append to it, which the
    // body count alone would not reveal.
    EXPECT_EQ(fixturesOf("Box").size(), 1u);

    cache()->addShapesWithFile(fixture("shapes/bodies_reloaded.plist"));
    EXPECT_EQ(cache()->getBodyCount(), bodies);
    const auto box = fixturesOf("Box");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_FLOAT_EQ(box[0]->fixture.friction, 0.9f);
    EXPECT_FLOAT_EQ(static_cast<const b2CircleShape*>(box[0]->fixture.shape)->m_radius, 0.5f);  // 8 / 16
    // The cache reports the ratio of the file loaded last, here 16 in place of the earlier 32.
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
    // Puts a single body in the cache first. A failed load that cleared the cache would drop the
    // count from 1 to 0 and be caught in the loop.
    cache()->addShapesWithFile(fixture("shapes/bodies_reloaded.plist"));
    for (const Case& c : cases) {
        // Created inside the loop so that the count covers this case's load only.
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

// Unlike a missing file or a missing ratio, an unknown format number does not stop the load: the
// message is logged once and the body is still available.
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
    // Box2D puts new fixtures at the head of this list, so the order differs from the file. The
    // checks hold for all three fixtures and do not depend on it.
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
    // The count stays at 3: an unknown name neither adds fixtures nor removes those already on the
    // body.
    EXPECT_EQ(after, 3);
    EXPECT_EQ(cache()->anchorPointForShape("Nobody"), zen::Vec2());
}

}  // namespace

namespace {

// Outlines and values a damaged file may hold that Box2D would stop the program on.
TEST_F(ShapeCacheTest, OutlinesBox2DCannotTakeAreSkippedAndTheRestGoesOnABody) {
    // The density is passed as text, like the points, so that a case can write any value into the
    // plist exactly as a damaged file would hold it.
    auto polygon = [](const char* name, const char* points, const char* density = "1") {
        return std::string("<key>") + name +
               "</key><dict><key>anchorpoint</key><string>{0.5,0.5}</string><key>fixtures</key><array><dict>"
               "<key>density</key><real>" +
               density + "</real><key>fixture_type</key><string>POLYGON</string><key>polygons</key><array><array>" +
               points + "</array></array></dict></array></dict>";
    };
    auto circle = [](const char* name, const char* radius) {
        return std::string("<key>") + name +
               "</key><dict><key>anchorpoint</key><string>{0.5,0.5}</string><key>fixtures</key><array><dict>"
               "<key>density</key><real>1</real><key>fixture_type</key><string>CIRCLE</string><key>circle</key>"
               "<dict><key>radius</key><real>" +
               radius + "</real><key>position</key><string>{0,0}</string></dict></dict></array></dict>";
    };
    // One body per kind of damage, with "Good" as the control. 8.9e83 and 1e39 both lie beyond the
    // float limit of about 3.4e38. The sliver is 0.001 points wide, about 0.00003 m at 32 points
    // per metre, far below Box2D's linear slop of 0.005 m.
    const std::string body =
        polygon("Good", "<string>{0,0}</string><string>{64,0}</string><string>{0,64}</string>") +
        polygon("Huge", "<string>{0,0}</string><string>{8.9e83,0}</string><string>{0,64}</string>") +
        polygon("NaN", "<string>{0,0}</string><string>{nan,0}</string><string>{0,64}</string>") +
        // Points whose own order has an area, but whose hull is a sliver a thousandth of a point wide.
        polygon("Sliver",
                "<string>{0,0}</string><string>{64,0.001}</string><string>{32,0.0005}</string>"
                "<string>{64,0}</string>") +
        polygon("NegativeDensity", "<string>{0,0}</string><string>{64,0}</string><string>{0,64}</string>", "-5") +
        circle("ZeroCircle", "0") + circle("EndlessCircle", "1e39");
    const std::string path = ::testing::TempDir() + "/outlines.plist";
    {
        // The enclosing block closes the stream, so the text is flushed to disk before the cache
        // reads the file.
        std::ofstream out(path);
        out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>bodies</key><dict>" << body
            << "</dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key>"
               "<real>32</real></dict></dict></plist>";
    }
    LogCapture log;
    cache()->addShapesWithFile(path);
    struct Case {
        const char* name;
        size_t fixtures;
    };
    const Case cases[] = {{"Good", 1},       {"Huge", 0},         {"NaN", 0}, {"Sliver", 0}, {"NegativeDensity", 1},
                          {"ZeroCircle", 0}, {"EndlessCircle", 0}};
    b2World world(b2Vec2(0, -9.8f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixturesOf(c.name).size(), c.fixtures);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* b = world.CreateBody(&def);
        // Also called for the bodies whose outlines were refused; they must simply end up without
        // fixtures.
        cache()->addFixturesToBody(b, c.name);
        if (std::string(c.name) == "Good") {
            // The triangle has legs of 64 / 32 = 2 m, so its area is 2 square metres and at
            // density 1 its mass is 2.
            EXPECT_GT(b->GetMass(), 0.0f);
        }
    }
    // Steps the world with everything that was accepted, since some bad values would only show up
    // once the solver or the broad phase uses them.
    world.Step(1.0f / 60, 8, 3);
    // A negative density does not cost the body its fixture; the shape is kept and only the
    // density is brought to zero or above.
    EXPECT_GE(fixturesOf("NegativeDensity")[0]->fixture.density, 0.0f);
    int skipped = 0;
    for (const std::string& e : log.errors()) skipped += e.find("outlines.plist") != std::string::npos;
    // Five lines naming the file for the five bodies expected to have no fixtures. The corrected
    // density must not add a sixth.
    EXPECT_EQ(skipped, 5);
    std::remove(path.c_str());
}

// Files no real asset resembles: an absurd ratio is named as such (not as a degenerate polygon),
// and a body of thousands of polygons is refused with one line instead of slowing every step.
TEST_F(ShapeCacheTest, AnAbsurdRatioOrABodyOfThousandsOfPolygonsIsRefusedWithOneLineNamingIt) {
    auto body = [](const char* name, size_t polygons) {
        std::string out = std::string("<key>") + name +
                          "</key><dict><key>anchorpoint</key><string>{0.5,0.5}</string><key>fixtures</key><array>"
                          "<dict><key>density</key><real>1</real><key>fixture_type</key><string>POLYGON</string>"
                          "<key>polygons</key><array>";
        for (size_t i = 0; i < polygons; ++i)
            out += "<array><string>{0,0}</string><string>{64,0}</string><string>{0,64}</string></array>";
        return out + "</array></dict></array></dict>";
    };
    struct Case {
        const char* ratio;
        size_t polygons;
        const char* says;
        size_t bigFixtures;
    };
    // The first two rows break the ratio: at 0.00001 a 64-point edge would be 6.4 million metres
    // long, and at 1e30 it would all but vanish. The third is one polygon over the limit of 1024.
    // The last, with 60 polygons and an empty message, shows that a large but allowed body loads
    // in silence.
    const Case cases[] = {
        {"1e30", 1, "ptm_ratio of 1e+30", 0},
        {"0.00001", 1, "ptm_ratio of 1e-05", 0},
        {"32", GB2ShapeCache::kMaxShapesPerBody + 1, "more than the 1024 a body may have", 0},
        {"32", 60, "", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ratio) + " " + std::to_string(c.polygons));
        // The body names repeat from row to row, so without this reset "Big" or "Small" from an
        // earlier row could pass for a result of the current one.
        cache()->reset();
        const std::string path = ::testing::TempDir() + "/limits.plist";
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // complete before it is loaded.
        std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>bodies</key><dict>"
                            << body("Big", c.polygons) << body("Small", 1)
                            << "</dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
                               "<key>ptm_ratio</key><real>"
                            << c.ratio << "</real></dict></dict></plist>";
        LogCapture log;
        cache()->addShapesWithFile(path);
        EXPECT_EQ(fixturesOf("Big").size(), c.bigFixtures);
        const bool ratioOk = std::string(c.ratio) == "32";
        // A bad ratio spoils the whole file, so "Small" is missing too. Too many polygons cost
        // only the body that has them, and "Small" still loads.
        EXPECT_EQ(fixturesOf("Small").size(), ratioOk ? 1u : 0u);
        EXPECT_EQ(log.errors().size(), *c.says ? 1u : 0u);
        // The expect above does not stop the test, so the emptiness check keeps the index below
        // from reading a missing line.
        if (*c.says && !log.errors().empty()) {
            EXPECT_NE(log.errors()[0].find(c.says), std::string::npos) << log.errors()[0];
            EXPECT_NE(log.errors()[0].find("limits.plist"), std::string::npos) << log.errors()[0];
        }
        std::remove(path.c_str());
    }
}

}  // namespace
