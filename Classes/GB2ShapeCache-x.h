// GB2ShapeCache — the process-wide cache of body shapes read from body-shape property lists.
//
// A shape file names bodies, each a list of polygon and circle fixtures drawn in points. The cache
// turns them into Box2D fixture definitions (in metres) once, keeps them by body name, and adds the
// fixtures of a named body to a physics body on request. Definitions accumulate across games;
// loading a file again replaces the bodies it names.
#pragma once

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/base/Math.h"

namespace zen {
class PlistValue;
}

class GB2ShapeCache {
public:
    /// Limits no real shape file comes near (32 points per metre, a few dozen polygons a body).
    static constexpr float kMinPtmRatio = 1, kMaxPtmRatio = 4096;
    static constexpr size_t kMaxShapesPerBody = 1024;
    /// One fixture of a body definition; owns its shape and the rest of its list.
    struct FixtureDef {
        FixtureDef() = default;
        FixtureDef(const FixtureDef&) = delete;
        FixtureDef& operator=(const FixtureDef&) = delete;
        ~FixtureDef();

        std::unique_ptr<FixtureDef> next;
        /// The shape `fixture.shape` points at.
        std::unique_ptr<b2Shape> shape;
        /// Box2D definition; `fixture.shape` is `shape`. User data, when the file gave an
        /// "id", points at that text (a `const std::string*` that lives as long as the process).
        b2FixtureDef fixture;
        /// The file's "userdataCbValue" (0 when absent).
        int callbackData = 0;
    };

    /// A named body: its fixtures in file order and the anchor point read from the file.
    struct BodyDef {
        std::unique_ptr<FixtureDef> fixtures;
        /// As in the file (fractions of the picture); never applied to a vertex.
        zen::Vec2 anchorPoint;
    };

    /// The one cache, created empty on first use; lives until the process ends.
    static GB2ShapeCache* sharedGB2ShapeCache();

    /// Parses a body-shape file (found through the asset search path) and adds or replaces the
    /// definition of every body it names. A missing or unusable file changes nothing (logged).
    void addShapesWithFile(const std::string& fileName);
    /// Creates on `body` one fixture per fixture definition of the named body, in list order.
    /// An unknown name adds nothing (logged).
    void addFixturesToBody(b2Body* body, const std::string& name);
    /// Anchor point of the named body; (0, 0) for an unknown name (logged).
    zen::Vec2 anchorPointForShape(const std::string& name) const;
    /// True when a definition of that name is loaded.
    bool isBodyShapeAvailable(const std::string& name) const;
    /// Deletes every definition.
    void reset();

    /// Points per metre of the file loaded last (0 before any file).
    float getPtmRatio() const { return ptmRatio_; }
    /// The named definition, or null (for inspection).
    const BodyDef* getBodyDef(const std::string& name) const;
    size_t getBodyCount() const { return bodies_.size(); }

    GB2ShapeCache(const GB2ShapeCache&) = delete;
    GB2ShapeCache& operator=(const GB2ShapeCache&) = delete;

private:
    GB2ShapeCache() = default;
    ~GB2ShapeCache();
    /// Stable storage for fixture ids: fixtures made from a definition keep pointing at the text even
    /// after the definition is replaced by a reload.
    const std::string* internId(const std::string& id);
    /// One body of a file: its fixtures in file order (unusable ones skipped, logged).
    std::unique_ptr<BodyDef> readBody(const std::string& fileName, const std::string& bodyName,
                                      const zen::PlistValue& bodyData, float ptm);
    /// What every fixture of one file entry shares: filter, material, sensor flag and id.
    b2FixtureDef readFixtureCommon(const zen::PlistValue& fixtureData);

    std::map<std::string, std::unique_ptr<BodyDef>> bodies_;
    std::set<std::string> ids_;
    float ptmRatio_ = 0;
};
