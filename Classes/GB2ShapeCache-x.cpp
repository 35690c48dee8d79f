// GB2ShapeCache — parsing of body-shape property lists into Box2D fixture definitions.
#include "GB2ShapeCache-x.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PropertyList.h"

using zen::PlistValue;

namespace {

constexpr const char* kTag = "GB2ShapeCache";

void assertFailed(const char* what) {
    ZLOG_ERROR(kTag, "Assert failed: %s", what);
}

/// "{x, y}" → point; (0, 0) when the text holds no two numbers.
zen::Vec2 parsePoint(const std::string& text) {
    float x = 0, y = 0;
    if (std::sscanf(text.c_str(), " { %f , %f", &x, &y) != 2) return {};
    return {x, y};
}

/// Sensor flag from its text: empty, "0" and "false" are false, anything else true.
bool parseSensor(const PlistValue& v) {
    if (v.getType() == PlistValue::Type::Bool) return v.asBool();
    const std::string text = v.asString();
    return !(text.empty() || text == "0" || text == "false");
}

/// Box2D only takes convex outlines of 3 to 8 distinct, non-collinear points; anything else would
/// trip its assertions or silently become a 1 m box. Box2D keeps the convex hull of the points, so
/// the hull is what must have three corners and an area (the points' own order may hide a sliver).
bool usablePolygon(const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> distinct;
    for (const b2Vec2& p : points) {
        // Far from the world's scale too: Box2D's sums would overflow to infinity.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e6f || std::fabs(p.y) > 1e6f) return false;
        bool unique = true;
        for (const b2Vec2& q : distinct) unique = unique && b2DistanceSquared(p, q) > weld * weld;
        if (unique) distinct.push_back(p);
    }
    if (distinct.size() < 3) return false;
    // Convex hull (monotone chain, collinear points dropped).
    std::sort(distinct.begin(), distinct.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * distinct.size());
    size_t k = 0;
    const auto turn = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); };
    for (size_t i = 0; i < distinct.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], distinct[i]) <= 0) --k;
        hull[k++] = distinct[i];
    }
    for (size_t i = distinct.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], distinct[i]) <= 0) --k;
        hull[k++] = distinct[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3) return false;
    // Box2D's centroid needs an area (half the cross sum, taken from the first corner) above b2_epsilon;
    // a margin on top keeps its rounding from landing below.
    float area = 0;
    for (size_t i = 1; i + 1 < hull.size(); ++i) area += 0.5f * b2Cross(hull[i] - hull[0], hull[i + 1] - hull[0]);
    return area > 16 * b2_epsilon;
}

/// A material value from the file: finite and not negative, else Box2D's default.
float materialValue(const PlistValue& v, float fallback) {
    const float f = v.asFloat();
    return std::isfinite(f) && f >= 0 && f < 1e6f ? f : fallback;
}

}  // namespace

GB2ShapeCache::FixtureDef::~FixtureDef() {
    // The tail goes one record at a time, so a long list is freed iteratively, not recursively.
    std::unique_ptr<FixtureDef> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

GB2ShapeCache* GB2ShapeCache::sharedGB2ShapeCache() {
    static GB2ShapeCache* cache = new GB2ShapeCache();  // process lifetime by design
    return cache;
}

GB2ShapeCache::~GB2ShapeCache() {
    reset();
}

const std::string* GB2ShapeCache::internId(const std::string& id) {
    return &*ids_.insert(id).first;
}

void GB2ShapeCache::reset() {
    bodies_.clear();
}

const GB2ShapeCache::BodyDef* GB2ShapeCache::getBodyDef(const std::string& name) const {
    auto it = bodies_.find(name);
    return it == bodies_.end() ? nullptr : it->second.get();
}

bool GB2ShapeCache::isBodyShapeAvailable(const std::string& name) const {
    return bodies_.count(name) != 0;
}

zen::Vec2 GB2ShapeCache::anchorPointForShape(const std::string& name) const {
    const BodyDef* def = getBodyDef(name);
    if (!def) {
        ZLOG_WARN(kTag, "no body shape named '%s' is loaded", name.c_str());
        return {};
    }
    return def->anchorPoint;
}

void GB2ShapeCache::addFixturesToBody(b2Body* body, const std::string& name) {
    const BodyDef* def = getBodyDef(name);
    if (!def) {
        ZLOG_WARN(kTag, "no body shape named '%s' is loaded; no fixtures added", name.c_str());
        return;
    }
    if (!body) {
        ZLOG_WARN(kTag, "no body given for shape '%s'", name.c_str());
        return;
    }
    for (const FixtureDef* fd = def->fixtures.get(); fd; fd = fd->next.get()) body->CreateFixture(&fd->fixture);
}

void GB2ShapeCache::addShapesWithFile(const std::string& fileName) {
    if (!zen::FileUtils::instance().isFileExist(fileName)) {
        assertFailed("Shape-file not found");
        ZLOG_WARN(kTag, "no shapes loaded from '%s'", fileName.c_str());
        return;
    }
    const PlistValue root = zen::readPropertyListFile(fileName);
    if (!root.isDict() || root.size() == 0) {
        assertFailed("plist file empty or not existing");
        ZLOG_WARN(kTag, "no shapes loaded from '%s'", fileName.c_str());
        return;
    }

    const PlistValue& metadata = root["metadata"];
    const int format = metadata["format"].asInt();
    const float ptm = metadata["ptm_ratio"].asFloat();
    ptmRatio_ = ptm;
    ZLOG_DEBUG(kTag, "ptmRatio = %f", ptm);
    if (format != 1) assertFailed("Format not supported");
    if (!(ptm >= kMinPtmRatio && ptm <= kMaxPtmRatio)) {
        // Every coordinate is divided by the ratio: a missing or absurd one would make every body
        // infinite or too small to collide, so the file is left out and the ratio named.
        ZLOG_ERROR(kTag, "'%s' has a ptm_ratio of %g (points per metre, %g to %g expected); no shapes loaded",
                   fileName.c_str(), static_cast<double>(ptm), static_cast<double>(kMinPtmRatio),
                   static_cast<double>(kMaxPtmRatio));
        return;
    }

    const PlistValue& bodies = root["bodies"];
    if (!bodies.isDict()) {
        ZLOG_WARN(kTag, "'%s' holds no bodies", fileName.c_str());
        return;
    }

    for (const auto& [bodyName, bodyData] : bodies.asDict()) {
        // Far past any real body (tens of polygons): each one costs every physics step.
        size_t polygons = 0;
        const PlistValue& fixtures = bodyData["fixtures"];
        for (size_t f = 0; f < fixtures.size(); ++f) polygons += std::max<size_t>(1, fixtures[f]["polygons"].size());
        if (polygons > kMaxShapesPerBody) {
            ZLOG_ERROR(kTag, "'%s', body '%s': %zu shapes, more than the %zu a body may have; body not loaded",
                       fileName.c_str(), bodyName.c_str(), polygons, kMaxShapesPerBody);
            continue;
        }
        bodies_[bodyName] = readBody(fileName, bodyName, bodyData, ptm);
    }
}

std::unique_ptr<GB2ShapeCache::BodyDef> GB2ShapeCache::readBody(const std::string& fileName,
                                                                const std::string& bodyName, const PlistValue& bodyData,
                                                                float ptm) {
    auto bodyDef = std::make_unique<BodyDef>();
    bodyDef->anchorPoint = parsePoint(bodyData["anchorpoint"].asString());
    std::unique_ptr<FixtureDef>* tail = &bodyDef->fixtures;
    auto append = [&tail](std::unique_ptr<b2Shape> shape, const b2FixtureDef& common, int callbackData) {
        auto fd = std::make_unique<FixtureDef>();
        fd->fixture = common;
        fd->fixture.shape = shape.get();
        fd->shape = std::move(shape);
        fd->callbackData = callbackData;
        *tail = std::move(fd);
        tail = &(*tail)->next;
    };

    const PlistValue& fixtures = bodyData["fixtures"];
    for (size_t f = 0; f < fixtures.size(); ++f) {
        const PlistValue& fixtureData = fixtures[f];

        const b2FixtureDef common = readFixtureCommon(fixtureData);
        const int callbackData = fixtureData.has("userdataCbValue") ? fixtureData["userdataCbValue"].asInt() : 0;

        const std::string type = fixtureData["fixture_type"].asString();
        if (type == "POLYGON") {
            const PlistValue& polygons = fixtureData["polygons"];
            for (size_t p = 0; p < polygons.size(); ++p) {
                const PlistValue& polygon = polygons[p];
                std::vector<b2Vec2> points;
                for (size_t v = 0; v < polygon.size(); ++v) {
                    const zen::Vec2 pt = parsePoint(polygon[v].asString());
                    points.emplace_back(pt.x / ptm, pt.y / ptm);
                }
                if (!usablePolygon(points)) {
                    ZLOG_ERROR(kTag,
                               "'%s', body '%s': polygon %zu has %zu vertices or is degenerate "
                               "(3 to %d convex points needed); skipped",
                               fileName.c_str(), bodyName.c_str(), p, points.size(), b2_maxPolygonVertices);
                    continue;
                }
                auto shape = std::make_unique<b2PolygonShape>();
                shape->Set(points.data(), static_cast<int32>(points.size()));
                append(std::move(shape), common, callbackData);
            }
        } else if (type == "CIRCLE") {
            const PlistValue& circle = fixtureData["circle"];
            const float radius = circle["radius"].asFloat() / ptm;
            const zen::Vec2 centre = parsePoint(circle["position"].asString());
            if (!(radius > b2_linearSlop) || radius > 1e6f || !std::isfinite(centre.x / ptm) ||
                !std::isfinite(centre.y / ptm) || std::fabs(centre.x / ptm) > 1e6f ||
                std::fabs(centre.y / ptm) > 1e6f) {
                ZLOG_ERROR(kTag, "'%s', body '%s': a circle of radius %g at (%g, %g) cannot be a body; skipped",
                           fileName.c_str(), bodyName.c_str(), static_cast<double>(radius * ptm),
                           static_cast<double>(centre.x), static_cast<double>(centre.y));
                continue;
            }
            auto shape = std::make_unique<b2CircleShape>();
            shape->m_radius = radius;
            shape->m_p.Set(centre.x / ptm, centre.y / ptm);
            append(std::move(shape), common, callbackData);
        } else {
            assertFailed("Unknown fixtureType");
        }
    }
    return bodyDef;
}

b2FixtureDef GB2ShapeCache::readFixtureCommon(const PlistValue& fixtureData) {
    // Values shared by every fixture this entry yields. Absent filter values keep Box2D's
    // defaults so an incomplete file does not turn a body into a ghost.
    b2FixtureDef common;
    if (fixtureData.has("filter_categoryBits"))
        common.filter.categoryBits = static_cast<uint16>(fixtureData["filter_categoryBits"].asInt());
    if (fixtureData.has("filter_maskBits"))
        common.filter.maskBits = static_cast<uint16>(fixtureData["filter_maskBits"].asInt());
    if (fixtureData.has("filter_groupIndex"))
        common.filter.groupIndex = static_cast<int16>(fixtureData["filter_groupIndex"].asInt());
    // A negative or endless density gives a body no mass or a negative inertia, which Box2D
    // stops the program on.
    if (fixtureData.has("friction")) common.friction = materialValue(fixtureData["friction"], common.friction);
    if (fixtureData.has("density")) common.density = materialValue(fixtureData["density"], common.density);
    if (fixtureData.has("restitution"))
        common.restitution = materialValue(fixtureData["restitution"], common.restitution);
    common.isSensor = parseSensor(fixtureData["isSensor"]);
    if (fixtureData.has("id"))
        common.userData.pointer = reinterpret_cast<uintptr_t>(internId(fixtureData["id"].asString()));
    return common;
}
