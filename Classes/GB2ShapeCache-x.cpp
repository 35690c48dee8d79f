// GB2ShapeCache — parsing of body-shape property lists into Box2D fixture definitions.
#include "GB2ShapeCache-x.h"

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
/// trip its assertions or silently become a 1 m box.
bool usablePolygon(const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> distinct;
    for (const b2Vec2& p : points) {
        bool unique = true;
        for (const b2Vec2& q : distinct) unique = unique && b2DistanceSquared(p, q) > weld * weld;
        if (unique) distinct.push_back(p);
    }
    if (distinct.size() < 3) return false;
    float area = 0;
    for (size_t i = 0; i < distinct.size(); ++i) area += b2Cross(distinct[i], distinct[(i + 1) % distinct.size()]);
    return std::fabs(area) > b2_epsilon;
}

}  // namespace

GB2ShapeCache::FixtureDef::~FixtureDef() {
    delete fixture.shape;
    // Unlink the tail before deleting it so a long list is freed iteratively, not recursively.
    FixtureDef* rest = next;
    next = nullptr;
    while (rest) {
        FixtureDef* after = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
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
    for (auto& entry : bodies_) delete entry.second;
    bodies_.clear();
}

const GB2ShapeCache::BodyDef* GB2ShapeCache::getBodyDef(const std::string& name) const {
    auto it = bodies_.find(name);
    return it == bodies_.end() ? nullptr : it->second;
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
    for (const FixtureDef* fd = def->fixtures; fd; fd = fd->next) body->CreateFixture(&fd->fixture);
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
    if (!(ptm > 0) || !std::isfinite(ptm)) {
        // Every coordinate is divided by the ratio; a zero or missing one would make every body
        // infinite, so the file is left out instead.
        ZLOG_ERROR(kTag, "'%s' has no usable ptm_ratio; no shapes loaded", fileName.c_str());
        return;
    }

    const PlistValue& bodies = root["bodies"];
    if (!bodies.isDict()) {
        ZLOG_WARN(kTag, "'%s' holds no bodies", fileName.c_str());
        return;
    }

    for (const auto& [bodyName, bodyData] : bodies.asDict()) {
        auto* bodyDef = new BodyDef();
        bodyDef->anchorPoint = parsePoint(bodyData["anchorpoint"].asString());
        FixtureDef** tail = &bodyDef->fixtures;
        auto append = [&tail](FixtureDef* fd) {
            *tail = fd;
            tail = &fd->next;
        };

        const PlistValue& fixtures = bodyData["fixtures"];
        for (size_t f = 0; f < fixtures.size(); ++f) {
            const PlistValue& fixtureData = fixtures[f];

            // Values shared by every fixture this entry yields. Absent filter values keep Box2D's
            // defaults so an incomplete file does not turn a body into a ghost.
            b2FixtureDef common;
            if (fixtureData.has("filter_categoryBits"))
                common.filter.categoryBits = static_cast<uint16>(fixtureData["filter_categoryBits"].asInt());
            if (fixtureData.has("filter_maskBits"))
                common.filter.maskBits = static_cast<uint16>(fixtureData["filter_maskBits"].asInt());
            if (fixtureData.has("filter_groupIndex"))
                common.filter.groupIndex = static_cast<int16>(fixtureData["filter_groupIndex"].asInt());
            if (fixtureData.has("friction")) common.friction = fixtureData["friction"].asFloat();
            if (fixtureData.has("density")) common.density = fixtureData["density"].asFloat();
            if (fixtureData.has("restitution")) common.restitution = fixtureData["restitution"].asFloat();
            common.isSensor = parseSensor(fixtureData["isSensor"]);
            if (fixtureData.has("id"))
                common.userData.pointer = reinterpret_cast<uintptr_t>(internId(fixtureData["id"].asString()));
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
                    auto* shape = new b2PolygonShape();
                    shape->Set(points.data(), static_cast<int32>(points.size()));
                    auto* fd = new FixtureDef();
                    fd->fixture = common;
                    fd->fixture.shape = shape;
                    fd->callbackData = callbackData;
                    append(fd);
                }
            } else if (type == "CIRCLE") {
                const PlistValue& circle = fixtureData["circle"];
                auto* shape = new b2CircleShape();
                shape->m_radius = circle["radius"].asFloat() / ptm;
                const zen::Vec2 centre = parsePoint(circle["position"].asString());
                shape->m_p.Set(centre.x / ptm, centre.y / ptm);
                auto* fd = new FixtureDef();
                fd->fixture = common;
                fd->fixture.shape = shape;
                fd->callbackData = callbackData;
                append(fd);
            } else {
                assertFailed("Unknown fixtureType");
            }
        }

        auto existing = bodies_.find(bodyName);
        if (existing != bodies_.end()) {
            delete existing->second;
            existing->second = bodyDef;
        } else {
            bodies_.emplace(bodyName, bodyDef);
        }
    }
}
