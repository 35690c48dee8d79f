// ParticleSystem — particle-file loading, emission, motion and batched drawing (see ParticleSystem.h).
#include "engine/particle/ParticleSystem.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PropertyList.h"

namespace zen {

namespace {

constexpr const char* kTag = "ParticleSystem";
constexpr const char* kFormat = "zen-particles-1";
// The same format under the tag it was first written with: asset folders made before still load.
constexpr const char* kFormatFirstTag = "zorvane-particles-1";
// A cache key rather than a file path: dotTexture() looks the spot up under this name before
// building it, so effects without a texture of their own share one.
constexpr const char* kDotTextureKey = "zen:particle-dot";
constexpr int kMaxParticlesLimit = 100000;  // more is a broken file, not an effect
constexpr unsigned kGlOne = 1;

/// Reads typed members of the particle dict; the first wrong value is remembered as the error.
class ConfigReader {
public:
    // Each reader method leaves its output alone when the key is absent, so the caller's default
    // stands. Once an error is set, the later reads return early and the first message is the one
    // reported.
    explicit ConfigReader(const PlistValue& root) : root_(root) {}
    const std::string& error() const { return error_; }

    void real(const char* key, float& out) {
        const PlistValue& v = root_[key];
        if (v.isNull() || !error_.empty()) return;
        double d;
        if (!numeric(v, d)) return fail(key, "should be a number");
        out = static_cast<float>(d);
    }
    // Takes 12, 12.0 or the string "12", but not 12.5. The range is checked while the value is
    // still a double, because casting a number too large for int would be undefined.
    void integer(const char* key, int& out, int min, int max) {
        const PlistValue& v = root_[key];
        if (v.isNull() || !error_.empty()) return;
        double d;
        if (!numeric(v, d) || d != std::floor(d)) return fail(key, "should be a whole number");
        if (d < min || d > max) return fail(key, formatString("should be between %d and %d", min, max));
        out = static_cast<int>(d);
    }
    void color(const char* key, Color4F& out) {
        const PlistValue& v = root_[key];
        if (v.isNull() || !error_.empty()) return;
        // The four numbers are gathered here first, so a bad third component leaves the output
        // colour as it was instead of half replaced.
        double c[4];
        if (!v.isArray() || v.size() != 4) return fail(key, "should be an array of 4 numbers");
        for (size_t i = 0; i < 4; ++i)
            if (!numeric(v[i], c[i])) return fail(key, "should be an array of 4 numbers");
        out = Color4F(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                      static_cast<float>(c[3]));
    }
    /// A string member; false when absent or wrong (wrong also sets the error).
    bool text(const char* key, std::string& out) {
        const PlistValue& v = root_[key];
        if (v.isNull() || !error_.empty()) return false;
        if (v.getType() != PlistValue::Type::String) {
            fail(key, "should be a string");
            return false;
        }
        out = v.asString();
        return true;
    }
    /// A string member that must be one of `choices`; returns its index, or -1 when absent/wrong.
    int choice(const char* key, std::initializer_list<const char*> choices) {
        std::string s;
        if (!text(key, s)) return -1;
        // The index of the match is the result, so the order of the choices carries meaning: with
        // "gravity", "radius" the text "radius" gives 1. The list built along the way is used only
        // in the error message.
        int i = 0;
        std::string list;
        for (const char* c : choices) {
            if (s == c) return i;
            list += (i ? ", " : "") + std::string(c);
            ++i;
        }
        fail(key, "'" + s + "' is not one of " + list);
        return -1;
    }
    void fail(const char* key, const std::string& why) {
        // Keeps the first message. Later failures are dropped, so a caller may go on reading and
        // test error() once at the end.
        if (error_.empty()) error_ = std::string("key '") + key + "' " + why;
    }

private:
    // Reads integers, reals and numeric strings through their text form, and refuses other types.
    // Trailing blanks and line ends are skipped, so "12 " passes while "12px" stops at the p and
    // fails.
    static bool numeric(const PlistValue& v, double& out) {
        using T = PlistValue::Type;
        if (v.getType() != T::Integer && v.getType() != T::Real && v.getType() != T::String) return false;
        std::string s = v.asString();
        if (s.empty()) return false;
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so a value left by
        // an earlier call would make a good number fail the test below.
        errno = 0;
        out = std::strtod(s.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
        return errno == 0 && end && *end == '\0' && std::isfinite(out);
    }
    // A reference, not a copy: the property list must outlive the reader, as root does in
    // loadConfig().
    const PlistValue& root_;
    std::string error_;
};

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

uint8_t toByte(float v) {
    // Adding 0.5 before the cast rounds to the nearest byte where the cast alone would cut off:
    // 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the result within 0 to 255.
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

/// A soft round white spot, premultiplied, shared through the texture cache.
Texture2D* dotTexture() {
    TextureCache& cache = TextureCache::instance();
    if (Texture2D* t = cache.getTextureForKey(kDotTextureKey)) return t;
    constexpr int kSide = 32;
    Image image;
    image.width = image.height = kSide;
    image.rgba.resize(kSide * kSide * 4);
    image.premultiplied = true;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Samples at pixel centres and maps the side to -1..1, so the spot is symmetric: x = 0
            // gives -0.96875 and x = 31 gives 0.96875.
            float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            float r2 = dx * dx + dy * dy;
            // Falls smoothly from almost 1 in the middle to 0 at the edge, and stays 0 in the
            // corners outside the circle. Halfway out r2 is 0.25, so a is 0.75 * 0.75 = 0.5625 and
            // the byte is 143.
            float a = r2 >= 1 ? 0 : (1 - r2) * (1 - r2);
            uint8_t b = toByte(a);
            uint8_t* px = &image.rgba[(y * kSide + x) * 4];
            // White multiplied by its alpha is the alpha itself, so all four channels take the
            // same byte. This is what the premultiplied flag above promises.
            px[0] = px[1] = px[2] = px[3] = b;
        }
    }
    Texture2D* t = Texture2D::createWithImage(image, 1.0f);
    if (!t) return nullptr;
    t->setAntiAlias(true);
    cache.addTexture(t, kDotTextureKey);  // the cache holds it (the factory's reference is autoreleased)
    return t;
}

/// The settings read from each particle file, kept while the file stays the same: a course piece
/// makes a score of effects from one file at once (the speed boost's coins), and reading and
/// parsing the file for each took most of that frame. Only files read without fault are kept.
class ConfigMemo {
public:
    bool find(const std::string& path, EmitterConfig& out) const {
        auto it = entries_.find(path);
        // A changed write time or size counts as a miss. The caller then parses the file again and
        // keep() overwrites the old entry, so an edited particle file takes effect without a
        // restart.
        if (it == entries_.end() || it->second.stamp != stampOf(path)) return false;
        out = it->second.config;
        return true;
    }
    void keep(const std::string& path, const EmitterConfig& config) { entries_[path] = {stampOf(path), config}; }

private:
    struct Stamp {
        std::filesystem::file_time_type written{};
        std::uintmax_t size = 0;
        bool operator!=(const Stamp& o) const { return written != o.written || size != o.size; }
    };
    struct Entry {
        Stamp stamp;
        EmitterConfig config;
    };
    static Stamp stampOf(const std::string& path) {
        // The error_code overloads report failure through e instead of throwing, so a file that
        // vanished gets the library's fallback values as its stamp and does not raise an exception
        // here.
        std::error_code e;
        Stamp s;
        s.written = std::filesystem::last_write_time(path, e);
        s.size = std::filesystem::file_size(path, e);
        return s;
    }
    std::unordered_map<std::string, Entry> entries_;
};

/// Loads through the memo; the main thread makes every effect.
bool loadConfigMemo(const std::string& particleFile, EmitterConfig& out) {
    static ConfigMemo memo;
    const std::string path = FileUtils::instance().fullPathForFilename(particleFile);
    // An empty path has no file to stamp, so it bypasses the memo both here and at keep().
    // loadConfig() is then left to look up the file and log the problem.
    if (!path.empty() && memo.find(path, out)) return true;
    if (!ParticleSystem::loadConfig(particleFile, out)) return false;
    if (!path.empty()) memo.keep(path, out);
    return true;
}

}  // namespace

// --- loading -------------------------------------------------------------------------------

bool ParticleSystem::loadConfig(const std::string& particleFile, EmitterConfig& out) {
    if (!FileUtils::instance().isFileExist(particleFile)) {
        ZLOG_ERROR(kTag, "particle file '%s' not found; empty effect", particleFile.c_str());
        return false;
    }
    PlistValue root = readPropertyListFile(particleFile);
    if (root.isNull()) return false;  // the reader logged the file and what was wrong
    if (!root.isDict()) {
        ZLOG_ERROR(kTag, "particle file '%s': the root is not a dict; empty effect", particleFile.c_str());
        return false;
    }
    // Reading starts from a fresh config, so absent keys take the struct's defaults and not
    // whatever the caller's object held before.
    EmitterConfig c;
    ConfigReader r(root);
    std::string format;
    // The format key is optional. When present, it must be one of the two accepted tags, and a
    // mismatch goes through the reader so that it is reported like any other bad value.
    if (r.text("format", format) && format != kFormat && format != kFormatFirstTag)
        r.fail("format", "'" + format + "' is not " + kFormat);
    r.real("duration", c.duration);
    r.integer("maxParticles", c.maxParticles, 0, kMaxParticlesLimit);
    r.real("emissionRate", c.emissionRate);
    r.real("life", c.life);
    r.real("lifeVariance", c.lifeVar);
    r.real("startSize", c.startSize);
    r.real("startSizeVariance", c.startSizeVar);
    r.real("endSize", c.endSize);
    r.real("endSizeVariance", c.endSizeVar);
    r.color("startColor", c.startColor);
    r.color("startColorVariance", c.startColorVar);
    r.color("endColor", c.endColor);
    r.color("endColorVariance", c.endColorVar);
    r.real("startSpin", c.startSpin);
    r.real("startSpinVariance", c.startSpinVar);
    r.real("endSpin", c.endSpin);
    r.real("endSpinVariance", c.endSpinVar);
    r.real("angle", c.angle);
    r.real("angleVariance", c.angleVar);
    r.real("positionVarianceX", c.positionVar.x);
    r.real("positionVarianceY", c.positionVar.y);
    int mode = r.choice("mode", {"gravity", "radius"});
    // A result of -1 means the key was absent or wrong. The default is kept then, and a wrong
    // value has already set the reader's error, which is tested further down.
    if (mode >= 0) c.radiusMode = mode == 1;
    r.real("gravityX", c.gravity.x);
    r.real("gravityY", c.gravity.y);
    r.real("speed", c.speed);
    r.real("speedVariance", c.speedVar);
    r.real("radialAcceleration", c.radialAccel);
    r.real("radialAccelerationVariance", c.radialAccelVar);
    r.real("tangentialAcceleration", c.tangentialAccel);
    r.real("tangentialAccelerationVariance", c.tangentialAccelVar);
    r.real("startRadius", c.startRadius);
    r.real("startRadiusVariance", c.startRadiusVar);
    r.real("endRadius", c.endRadius);
    r.real("endRadiusVariance", c.endRadiusVar);
    r.real("rotatePerSecond", c.rotatePerSecond);
    r.real("rotatePerSecondVariance", c.rotatePerSecondVar);
    r.text("texture", c.texture);
    int blend = r.choice("blend", {"normal", "additive"});
    if (blend >= 0) c.additive = blend == 1;
    int type = r.choice("positionType", {"free", "relative", "grouped"});
    // The index is cast straight to the enum, so the names in the list above must stay in the
    // order of PositionType's values. Reordering either one alone would silently change how files
    // behave.
    if (type >= 0) c.positionType = static_cast<EmitterConfig::PositionType>(type);
    // update() treats a rate of zero or below as a request to derive one from maxParticles and
    // life, so without this check a negative rate would pass unnoticed.
    if (r.error().empty() && c.emissionRate < 0) r.fail("emissionRate", "should not be negative");
    if (!r.error().empty()) {
        ZLOG_ERROR(kTag, "particle file '%s': %s; empty effect", particleFile.c_str(), r.error().c_str());
        return false;
    }
    // Every key has a default, but a file with none of them is not a particle file at all.
    bool anyKey = false;
    // One of these is enough to accept the file. A file holding only keys outside this list, such
    // as endSize, is refused, so a new key that can stand alone has to be added here.
    for (const char* key : {"format", "maxParticles", "emissionRate", "life", "duration", "startSize", "startColor",
                            "endColor", "angle", "speed", "gravityX", "gravityY", "texture", "mode", "blend"})
        anyKey = anyKey || root.has(key);
    if (!anyKey) {
        ZLOG_ERROR(kTag, "particle file '%s' holds none of an emitter's keys; empty effect", particleFile.c_str());
        return false;
    }
    // The output is written only after every check has passed, so a failed load leaves the
    // caller's config untouched.
    out = c;
    return true;
}

// --- life cycle ----------------------------------------------------------------------------

ParticleSystem::ParticleSystem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ParticleSystem::~ParticleSystem() = default;

// Returns a node even when the file is missing or bad: it is marked empty, and update() and draw()
// then return at once, so callers need no special case. The source name is set before
// initWithConfig(), which uses it in its log messages.
ParticleSystem* ParticleSystem::create(const std::string& particleFile) {
    auto* ps = new ParticleSystem();
    ps->sourceFile_ = particleFile;
    EmitterConfig config;
    if (!loadConfigMemo(particleFile, config) || !ps->initWithConfig(config)) {
        ps->empty_ = true;
        ps->active_ = false;
    }
    return autoreleased(ps);
}

ParticleSystem* ParticleSystem::createWithConfig(const EmitterConfig& config) {
    auto* ps = new ParticleSystem();
    ps->sourceFile_ = "(settings)";
    if (!ps->initWithConfig(config)) {
        ps->empty_ = true;
        ps->active_ = false;
    }
    return autoreleased(ps);
}

// Limits the count again because settings passed to createWithConfig() have not gone through the
// file reader's range check. Returns false when no frame could be made, not even from the dot, and
// the factories then mark the effect empty.
bool ParticleSystem::initWithConfig(const EmitterConfig& config) {
    config_ = config;
    if (config_.maxParticles < 0) config_.maxParticles = 0;
    if (config_.maxParticles > kMaxParticlesLimit) config_.maxParticles = kMaxParticlesLimit;
    // Reserves room for at most 1024 particles up front. A larger limit, say 5000, costs memory
    // only if that many particles are really alive, since the vector grows as needed.
    particles_.reserve(static_cast<size_t>(std::min(config_.maxParticles, 1024)));
    setTextureFromConfig(sourceFile_);
    if (!frame_) {
        ZLOG_ERROR(kTag, "'%s': no texture can be made (no GL context?); empty effect", sourceFile_.c_str());
        return false;
    }
    active_ = true;
    return true;
}

void ParticleSystem::setTextureFromConfig(const std::string& sourceName) {
    RefPtr<SpriteFrame> frame;
    const std::string& name = config_.texture;
    if (!name.empty()) {
        // The name is tried as a sprite frame first and as an image file second, so a cached frame
        // wins over a file of the same name. An empty name goes to the dot without a warning.
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name)) {
            frame = f;
        } else if (FileUtils::instance().isFileExist(name)) {
            if (Texture2D* t = TextureCache::instance().addImage(name)) frame = SpriteFrame::createWithTexture(t);
        }
        if (!frame)
            ZLOG_WARN(kTag, "'%s': texture '%s' not found; using the white dot", sourceName.c_str(), name.c_str());
    }
    if (!frame) {
        if (Texture2D* dot = dotTexture()) frame = SpriteFrame::createWithTexture(dot);
    }
    frame_ = std::move(frame);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Asks for the per-frame update() call, which does all the emitting, moving and removing of
    // particles.
    scheduleUpdate();
}

// Ends emission only. Particles already alive go on moving and fading in update() until their time
// runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

// Starts over at once: living particles vanish instead of finishing. An effect that failed to load
// stays inactive, because it has no frame to draw with.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCounter_ = 0;
    active_ = !empty_;
}

Texture2D* ParticleSystem::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

BlendFunc ParticleSystem::getBlendFunc() const {
    // Textures and vertex colours are premultiplied, so additive is ONE, ONE.
    return config_.additive ? BlendFunc{kGlOne, kGlOne} : BlendFunc::premultiplied();
}

// --- simulation ----------------------------------------------------------------------------

AffineTransform ParticleSystem::referenceTransform() const {
    // Chooses the space in which a particle's origin is fixed at birth. Free uses the world, so
    // particles stay behind when the node moves. Relative uses the parent, so they follow the
    // parent but not the node's own movement. Grouped, the default case, uses the node itself, so
    // they move with it. draw() and getParticlePosition() must undo the same choice.
    switch (config_.positionType) {
        case EmitterConfig::PositionType::Free:
            return getNodeToWorldTransform();
        case EmitterConfig::PositionType::Relative:
            return getNodeToParentTransform();
        default:
            return AffineTransform::identity();
    }
}

void ParticleSystem::emitParticle(const AffineTransform& toReference) {
    const EmitterConfig& c = config_;
    Particle p{};
    float life = c.life + c.lifeVar * randomMinus1To1();
    // The lower bound keeps the division below finite when life minus its variance reaches zero or
    // less. Such a particle dies in its first update unless the step is shorter still.
    p.timeToLive = std::max(life, 1e-4f);
    const float invLife = 1.0f / p.timeToLive;
    // Only the emitter's position goes into the reference space. The random offset stays apart in
    // node axes and becomes part of pos, which is why draw() transforms the two differently.
    p.origin = toReference.apply(Vec2());
    Vec2 offset(c.positionVar.x * randomMinus1To1(), c.positionVar.y * randomMinus1To1());

    // Start and end colours are clamped before the slope is worked out, so a straight run between
    // them stays within 0 to 1 for the particle's life.
    Color4F start(clamp01(c.startColor.r + c.startColorVar.r * randomMinus1To1()),
                  clamp01(c.startColor.g + c.startColorVar.g * randomMinus1To1()),
                  clamp01(c.startColor.b + c.startColorVar.b * randomMinus1To1()),
                  clamp01(c.startColor.a + c.startColorVar.a * randomMinus1To1()));
    Color4F end(clamp01(c.endColor.r + c.endColorVar.r * randomMinus1To1()),
                clamp01(c.endColor.g + c.endColorVar.g * randomMinus1To1()),
                clamp01(c.endColor.b + c.endColorVar.b * randomMinus1To1()),
                clamp01(c.endColor.a + c.endColorVar.a * randomMinus1To1()));
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) * invLife, (end.g - start.g) * invLife, (end.b - start.b) * invLife,
                           (end.a - start.a) * invLife);

    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * randomMinus1To1());
    // A negative end size means "same as the start": the particle keeps its size and the end
    // variance is not used. Otherwise the change is spread over its life: from 10 to 4 in 2
    // seconds gives -3 per second.
    float endSize = c.endSize < 0 ? startSize : std::max(0.0f, c.endSize + c.endSizeVar * randomMinus1To1());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * invLife;

    float startSpin = c.startSpin + c.startSpinVar * randomMinus1To1();
    float endSpin = c.endSpin + c.endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * invLife;

    float angle = c.angle + c.angleVar * randomMinus1To1();  // degrees, counter-clockwise from +x
    if (!c.radiusMode) {
        float speed = c.speed + c.speedVar * randomMinus1To1();
        float a = degreesToRadians(angle);
        // Angle 90 with speed 100 gives a velocity of about (0, 100), straight up in node space.
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.pos = offset;
        p.radialAccel = c.radialAccel + c.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1();
    } else {
        float startRadius = c.startRadius + c.startRadiusVar * randomMinus1To1();
        // As with the size, a negative end radius keeps the start radius for the whole life.
        float endRadius = c.endRadius < 0 ? startRadius : c.endRadius + c.endRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * invLife;
        p.angle = angle;
        p.degreesPerSecond = c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1();
        // In radius mode the offset is the centre of the circle. update() recomputes pos from
        // centre, angle and radius each step, so speed, gravity and the accelerations play no
        // part.
        p.centre = offset;
        float a = degreesToRadians(angle);
        p.pos = offset + Vec2(std::cos(a), std::sin(a)) * startRadius;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (empty_) return;
    const EmitterConfig& c = config_;
    const size_t maxCount = static_cast<size_t>(c.maxParticles);

    if (active_) {
        // Without a rate of its own, the effect emits just fast enough to keep its pool full: 50
        // particles living 2 seconds give 25 per second. With neither a rate nor a life it emits
        // nothing.
        float rate = c.emissionRate > 0 ? c.emissionRate : (c.life > 0 ? c.maxParticles / c.life : 0);
        if (rate > 0) {
            const float interval = 1.0f / rate;
            // Taken once per update, so all particles born in the same step share one origin,
            // however far the node moved since the last one.
            AffineTransform toReference = referenceTransform();
            if (particles_.size() < maxCount) emitCounter_ += dt;
            // Time left over carries into the next update, which keeps the average rate
            // independent of the frame rate. At 25 per second the interval is 0.04, so a step of
            // 0.1 emits two and leaves 0.02.
            while (particles_.size() < maxCount && emitCounter_ >= interval) {
                emitParticle(toReference);
                emitCounter_ -= interval;
            }
            // While the pool is full, at most one particle's worth of time is kept. Without the
            // cap, unspent time from a long step would come out as a burst once places fall free.
            if (particles_.size() >= maxCount) emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        // A negative duration runs until stopSystem() is called. The check comes after emission,
        // so an effect of zero duration still emits during its first update.
        if (c.duration >= 0 && elapsed_ >= c.duration) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index is not advanced, because the particle moved here has not been
            // stepped yet. The reference p must not be used after pop_back(), as it may point past
            // the end.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (!c.radiusMode) {
            Vec2 radial;
            float len = p.pos.length();
            // A particle exactly at its emission point has no outward direction. The radial vector
            // then stays zero, which avoids dividing by zero, and only gravity acts on it in this
            // step.
            if (len > 0) radial = p.pos / len;
            // The radial direction turned 90 degrees counter-clockwise: (1, 0) becomes (0, 1), so
            // a positive tangential acceleration swings particles counter-clockwise.
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
            // The velocity changes first and the position then uses the new value. Swapping the
            // two lines would alter the path of existing effects.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            float a = degreesToRadians(p.angle);
            p.pos = p.centre + Vec2(std::cos(a), std::sin(a)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Waits until emission has stopped and the last particle is gone, so the fade-out is seen in
    // full. This stays the last step of update(), since the node leaves the scene here.
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // Removing drops the parent's reference; the pool keeps this alive until the frame ends.
        keepUntilFrameEnd(this);
        removeFromParent(true);
    }
}

// Gives the position in node space, or a default Vec2 for an index out of range. An index does not
// name the same particle across updates, because removal moves the last one into the gap.
Vec2 ParticleSystem::getParticlePosition(size_t i) const {
    if (i >= particles_.size()) return Vec2();
    AffineTransform toNode = referenceTransform().inverse();
    return toNode.apply(particles_[i].origin) + particles_[i].pos;
}

// --- drawing -------------------------------------------------------------------------------

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (empty_ || particles_.empty() || !frame_) return;
    Texture2D* texture = frame_->getTexture();
    if (!texture) return;

    // reference space → world, for the particles' origins.
    AffineTransform originToWorld;
    switch (config_.positionType) {
        case EmitterConfig::PositionType::Free:
            originToWorld = AffineTransform::identity();
            break;
        case EmitterConfig::PositionType::Relative:
            // Undoing the node's own transform leaves parent to world, which matches the parent
            // space that origins were stored in.
            originToWorld = nodeToWorld * getNodeToParentTransform().inverse();
            break;
        default:
            originToWorld = nodeToWorld;
            break;
    }
    // Linear part of node → world, for offsets and corners.
    const float la = nodeToWorld.a, lb = nodeToWorld.b, lc = nodeToWorld.c, ld = nodeToWorld.d;

    // Texture coordinates of the frame (rows top to bottom; a rotated frame is stored turned 90° clockwise).
    const Rect& r = frame_->getRectInPixels();
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    float uBL, vBL, uBR, vBR, uTL, vTL, uTR, vTR;
    if (!frame_->isRotated()) {
        float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.width) / tw;
        float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.height) / th;
        uTL = u0, vTL = v0, uTR = u1, vTR = v0, uBL = u0, vBL = v1, uBR = u1, vBR = v1;
    } else {
        // In a rotated frame the rect keeps the upright width and height, so they swap in the
        // texture: a 40 by 20 frame covers 20 across and 40 down. The image's top left corner is
        // then found at the top right of that area.
        float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.height) / tw;
        float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.width) / th;
        uTL = u1, vTL = v0, uTR = u1, vTR = v1, uBR = u0, vBR = v1, uBL = u0, vBL = v0;
    }

    const float opacity = getDisplayedOpacity() / 255.0f;
    const Color3& tint = getColor();
    // The quad buffer is a member, so its memory is reused from frame to frame and grows only when
    // more particles are alive than before.
    quads_.resize(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec2 o = originToWorld.apply(p.origin);
        // The origin already includes the translation, so only the linear part is applied to pos.
        // The node's scale and rotation therefore act on offsets and corners for every position
        // type.
        Vec2 centre(o.x + la * p.pos.x + lc * p.pos.y, o.y + lb * p.pos.x + ld * p.pos.y);
        float h = p.size / 2;
        // Cosine and sine are stored already multiplied by half the size, so an unturned particle
        // needs no trigonometry. At size 10 and spin 90 they become 0 and -5, and the top left
        // corner (-1, 1) lands at (5, 5), a clockwise quarter turn.
        float cs = h, sn = 0;
        if (p.rotation != 0) {
            float rad = -degreesToRadians(p.rotation);  // spin is clockwise-positive, like node rotation
            cs = std::cos(rad) * h;
            sn = std::sin(rad) * h;
        }
        // Corner offsets in node space: (±h, ±h) turned by the spin.
        auto corner = [&](float sx, float sy, float u, float v, QuadVertex& out) {
            float nx = sx * cs - sy * sn, ny = sx * sn + sy * cs;
            out.x = centre.x + la * nx + lc * ny;
            out.y = centre.y + lb * nx + ld * ny;
            out.u = u;
            out.v = v;
        };
        Quad& q = quads_[i];
        corner(-1, -1, uBL, vBL, q.bl);
        corner(1, -1, uBR, vBR, q.br);
        corner(-1, 1, uTL, vTL, q.tl);
        corner(1, 1, uTR, vTR, q.tr);
        uint8_t cr = toByte(p.color.r * tint.r / 255.0f), cg = toByte(p.color.g * tint.g / 255.0f),
                cb = toByte(p.color.b * tint.b / 255.0f), ca = toByte(p.color.a * opacity);
        for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            v->r = cr;
            v->g = cg;
            v->b = cb;
            v->a = ca;
        }
    }
    // The whole effect goes out as one call with a single texture and blend mode, so the number of
    // particles does not add calls to the renderer.
    renderer.addQuads(getGlobalZOrder(), texture, getProgramState(), getBlendFunc(), quads_.data(), quads_.size());
}

}  // namespace zen
