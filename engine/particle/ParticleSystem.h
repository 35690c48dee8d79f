// ParticleSystem — an emitter configured by a particle file (see docs/particle-format.md).
// Gravity mode or radius mode; colours, sizes and spins interpolate start → end over each
// particle's life. A missing or malformed file gives an empty effect and one log line.
// Particles move in update() (scheduled when the system enters the running scene) and draw as one
// batch of quads. Emission happens at the node's origin. Randomness comes from the engine's own
// generator, never from the game's lrand48 series.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace zen {

class Texture2D;
class SpriteFrame;

/// The emitter settings a particle file holds (points, seconds, degrees).
struct EmitterConfig {
    float duration = -1;  ///< -1 = endless
    int maxParticles = 100;
    float emissionRate = 0;  ///< particles per second; 0 = maxParticles / life
    float life = 1, lifeVar = 0;
    float startSize = 10, startSizeVar = 0, endSize = -1 /*= start*/, endSizeVar = 0;
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    float angle = 90, angleVar = 0;
    Vec2 positionVar;
    bool radiusMode = false;
    // gravity mode
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // radius mode
    float startRadius = 0, startRadiusVar = 0, endRadius = -1 /*= start*/, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    std::string texture;  ///< frame name or image file
    bool additive = false;
    enum class PositionType { Free, Relative, Grouped } positionType = PositionType::Free;
};

class ParticleSystem : public Node {
public:
    /// From a particle file (never null: a bad file gives an empty effect).
    static ParticleSystem* create(const std::string& particleFile);
    static ParticleSystem* createWithConfig(const EmitterConfig& config);
    ~ParticleSystem() override;

    /// Parses a particle file; false (and a log line) when missing or malformed.
    static bool loadConfig(const std::string& particleFile, EmitterConfig& out);

    /// Removes the system from its parent once it has stopped emitting and its last particle died.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(EmitterConfig::PositionType type) { config_.positionType = type; }
    EmitterConfig::PositionType getPositionType() const { return config_.positionType; }
    /// Emitting time in seconds; -1 endless.
    void setDuration(float duration) { config_.duration = duration; }
    float getDuration() const { return config_.duration; }
    /// Stops emitting; live particles finish.
    void stopSystem();
    /// Starts again from nothing.
    void resetSystem();
    /// True while emitting.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    /// Centre of particle i in the system's node space (points), for tests and debugging.
    Vec2 getParticlePosition(size_t i) const;
    /// The texture drawn (the built-in white dot when none was named or found).
    Texture2D* getTexture() const;
    BlendFunc getBlendFunc() const;
    const EmitterConfig& getConfig() const { return config_; }
    /// True when the file failed to load.
    bool isEmptyEffect() const { return empty_; }

    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ParticleSystem();
    bool initWithConfig(const EmitterConfig& config);
    void setTextureFromConfig(const std::string& sourceName);
    void emitParticle(const AffineTransform& toReference);
    /// The space particles are anchored in: world (free), parent (relative) or node (grouped).
    AffineTransform referenceTransform() const;
    struct Particle {
        Vec2 origin;  ///< emission point in the reference space
        Vec2 pos;     ///< offset from the origin, node units
        Vec2 dir;     ///< gravity mode: velocity, points/s
        Vec2 centre;  ///< radius mode: orbit centre offset (the position variance)
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  ///< radius mode (degrees, points)
        Color4F color, deltaColor;
        float size, deltaSize, rotation, deltaRotation, timeToLive;
    };
    EmitterConfig config_;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    RefPtr<SpriteFrame> frame_;  // its texture is what the particles show
    std::string sourceFile_;     // particle file, for log lines
    float emitCounter_ = 0, elapsed_ = 0;
    bool active_ = true, autoRemove_ = false, empty_ = false;
};

}  // namespace zen
