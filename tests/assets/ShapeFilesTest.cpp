// Checks every generated body-shape file: each body the manifest lists is there, every polygon is one
// Box2D takes unchanged (convex, 3 to 8 vertices), every fixture lies inside its picture, and deadly
// fixtures can actually be hit.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/PropertyList.h"

namespace {

namespace fs = std::filesystem;

// Walks every body of every shape file named in the manifest and checks its geometry as the
// physics engine will see it. The picture sizes come from the manifest's shapeBounds, while the
// fixtures come from the property list files. Vertices are tested for bounds and convexity in the
// file's own units, then scaled to metres and passed through a real b2PolygonShape. Fatal checks
// guard the values that later steps index or divide by.
const fs::path kAssets = ZORVANE_ASSET_DIR;

// Returns an empty string when the file can't be opened, which then fails the parse or type check
// that follows.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads text such as "{12.5,-3}" into x 12.5 and y -3, tolerating blanks around the numbers. Out
// may be partly written when this returns false, so callers must stop on failure.
bool parsePoint(const std::string& text, b2Vec2& out) {
    return std::sscanf(text.c_str(), " {%f ,%f }", &out.x, &out.y) == 2;
}

// Strictly convex, either winding.
bool isConvex(const std::vector<b2Vec2>& p) {
    int sign = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Takes two successive edges, wrapping round at the end so that the corners at the last
        // and first vertices are tested too. In the square (0,0) (1,0) (1,1) (0,1) each cross
        // product is 1, so all the turns agree.
        const b2Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        const float cross = b2Cross(b - a, c - b);
        // A cross product near zero means collinear edges or a repeated vertex, which is not
        // strictly convex.
        if (std::fabs(cross) < 1e-4f) return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// A picture rectangle centred on the origin, which is where the shape coordinates are measured
// from. The 0.01 slack absorbs rounding: with a width of 100, x = 50.005 is inside and 50.02 is
// not.
struct Bounds {
    float halfW = 0, halfH = 0;
    bool contains(b2Vec2 p) const { return std::fabs(p.x) <= halfW + 0.01f && std::fabs(p.y) <= halfH + 0.01f; }
};

TEST(ShapeFilesTest, EveryShapeIsConvexSmallAndInsideItsPicture) {
    ASSERT_TRUE(fs::exists(kAssets / "manifest.json")) << "assets not generated in " << kAssets;
    rapidjson::Document manifest;
    manifest.Parse(readFile(kAssets / "manifest.json").c_str());
    ASSERT_TRUE(manifest.IsObject());
    ASSERT_TRUE(manifest.HasMember("shapes") && manifest["shapes"].IsObject());
    ASSERT_TRUE(manifest.HasMember("shapeBounds") && manifest["shapeBounds"].IsObject());
    const auto& bounds = manifest["shapeBounds"];
    // With no shape files the loop below would pass without checking anything.
    ASSERT_GT(manifest["shapes"].MemberCount(), 0u);

    for (const auto& file : manifest["shapes"].GetObject()) {
        const std::string fileName = file.name.GetString();
        // Adds the file name, and further down the body name, to any failure message raised inside
        // the scope.
        SCOPED_TRACE(fileName);
        const zen::PlistValue plist = zen::parsePropertyList(readFile(kAssets / fileName), fileName);
        ASSERT_TRUE(plist.isDict());
        EXPECT_EQ(plist["metadata"]["format"].asInt(), 1);
        // Units per metre; it divides the vertices below and so must be positive.
        const float ptm = plist["metadata"]["ptm_ratio"].asFloat();
        ASSERT_GT(ptm, 0.0f);

        for (const auto& bodyName : file.value.GetArray()) {
            const std::string name = bodyName.GetString();
            SCOPED_TRACE(name);
            const zen::PlistValue& body = plist["bodies"][name];
            ASSERT_TRUE(body.isDict()) << "body missing from its file";
            ASSERT_TRUE(bounds.HasMember(name.c_str())) << "no picture size for the body";
            // The manifest stores full width and height, in that order, and Bounds wants halves.
            const Bounds box{bounds[name.c_str()][0].GetFloat() / 2, bounds[name.c_str()][1].GetFloat() / 2};
            const zen::PlistValue& fixtures = body["fixtures"];
            ASSERT_GT(fixtures.size(), 0u);

            for (size_t f = 0; f < fixtures.size(); ++f) {
                const zen::PlistValue& fixture = fixtures[f];
                const std::string type = fixture["fixture_type"].asString();
                // A deadly sensor would never break the ball: the sensor rule comes first.
                if (fixture["filter_categoryBits"].asInt() == 3) {
                    EXPECT_FALSE(fixture["isSensor"].asBool());
                }

                if (type == "CIRCLE") {
                    b2Vec2 c;
                    ASSERT_TRUE(parsePoint(fixture["circle"]["position"].asString(), c));
                    const float r = fixture["circle"]["radius"].asFloat();
                    EXPECT_GT(r, 0.0f);
                    // The two points are opposite corners of the square around the circle. Both
                    // lying inside an upright rectangle puts the whole circle inside: centre
                    // (10,0) with radius 15 gives (25,15) and (-5,-15).
                    EXPECT_TRUE(box.contains(c + b2Vec2(r, r)) && box.contains(c - b2Vec2(r, r)))
                        << "circle at " << c.x << "," << c.y << " r " << r;
                    continue;
                }
                // Any type other than CIRCLE has to be a polygon, so an unknown type ends the test
                // here.
                ASSERT_EQ(type, "POLYGON");
                const zen::PlistValue& polygons = fixture["polygons"];
                ASSERT_GT(polygons.size(), 0u);
                for (size_t k = 0; k < polygons.size(); ++k) {
                    std::vector<b2Vec2> pts;
                    for (size_t v = 0; v < polygons[k].size(); ++v) {
                        b2Vec2 p;
                        ASSERT_TRUE(parsePoint(polygons[k][v].asString(), p)) << polygons[k][v].asString();
                        EXPECT_TRUE(box.contains(p)) << "vertex " << p.x << "," << p.y << " outside the picture";
                        pts.push_back(p);
                    }
                    // Both limits are fatal because b2PolygonShape::Set must not be given a count
                    // outside them.
                    ASSERT_GE(pts.size(), 3u);
                    ASSERT_LE(pts.size(), static_cast<size_t>(b2_maxPolygonVertices));
                    EXPECT_TRUE(isConvex(pts)) << "polygon " << k << " of fixture " << f << " is not convex";
                    // Box2D rebuilds the hull and welds close vertices: the shape must survive unchanged.
                    std::vector<b2Vec2> metres;
                    // Box2D's welding distance is a fixed length in metres, so the test is only
                    // meaningful after scaling. At a ratio of 32, the vertex (64,32) becomes
                    // (2,1).
                    for (const b2Vec2& p : pts) metres.push_back(b2Vec2(p.x / ptm, p.y / ptm));
                    b2PolygonShape shape;
                    shape.Set(metres.data(), static_cast<int32>(metres.size()));
                    // A vertex that was welded to a neighbour or dropped from the hull makes
                    // m_count smaller than the input.
                    EXPECT_EQ(shape.m_count, static_cast<int32>(metres.size())) << "polygon " << k;
                }
            }
        }
    }
}

}  // namespace
