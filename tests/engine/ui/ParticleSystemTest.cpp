// Particle systems: loading particle files, empty effects for bad ones, emission, position types,
// auto-removal, batching, and keeping off the game's random series.
#include <gtest/gtest.h>

#include <cstdlib>

#include "UiGLFixture.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Texture.h"

namespace zen::test {
namespace {

// Checks particle effects from settings to drawing. The helpers build small property list files
// out of key and value fragments; the loading tests turn those into effects and inspect the
// settings and the recorded log. The remaining tests fill an EmitterConfig directly, put the
// effect in a running scene and advance time with fixed frames, so the expected particle counts
// follow from rate, life and cap.
class UiParticleTest : public UiGLTest {
protected:
    /// A particle file with the given members inside the root dict.
    std::string particleFile(const std::string& name, const std::string& members) {
        // Returns the bare name, which loads because the temporary folder is on the search path.
        // Writing the same name again replaces the content.
        return writeTempFile(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                                       members + "</dict></plist>\n");
    }
    // std::to_string writes six decimals, so 2 becomes 2.000000.
    static std::string real(const char* key, double v) {
        return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>";
    }
    // The value is pasted in unescaped, so it must not contain characters such as < or &.
    static std::string text(const char* key, const char* v) {
        return std::string("<key>") + key + "</key><string>" + v + "</string>";
    }
};

TEST_F(UiParticleTest, LoadsEveryKindOfSetting) {
    // The count is written out by hand because the helpers produce only reals and strings.
    std::string file = particleFile(
        "sparks.plist",
        text("format", "zen-particles-1") + real("duration", 0.5) + "<key>maxParticles</key><integer>40</integer>" +
            real("emissionRate", 80) + real("life", 0.75) + real("startSize", 32) + real("endSize", -1) +
            "<key>startColor</key><array><real>1</real><real>0.5</real><real>0.25</real>"
            "<real>1</real></array>" +
            text("mode", "radius") + real("startRadius", 60) + real("rotatePerSecond", 90) + text("blend", "additive") +
            text("positionType", "grouped") + text("texture", "fx_missing.png"));
    ParticleSystem* ps = ParticleSystem::create(file);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->isEmptyEffect());
    const EmitterConfig& c = ps->getConfig();
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_EQ(c.maxParticles, 40);
    EXPECT_FLOAT_EQ(c.emissionRate, 80);
    EXPECT_FLOAT_EQ(c.life, 0.75f);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(c.startColor.b, 0.25f);
    EXPECT_TRUE(c.radiusMode);
    EXPECT_FLOAT_EQ(c.startRadius, 60);
    EXPECT_TRUE(c.additive);
    EXPECT_EQ(c.positionType, EmitterConfig::PositionType::Grouped);
    EXPECT_FLOAT_EQ(c.endColor.a, 0);  // absent keys keep their defaults
    // The named texture is missing: one line, and the built-in dot is drawn instead.
    EXPECT_EQ(countLogLinesWith("fx_missing.png"), 1);
    ASSERT_NE(ps->getTexture(), nullptr);
    // Additive blending uses factor one for both source and destination, and GL_ONE has the value
    // 1.
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{1, 1}));
}

// Files written under the format's first tag (older asset folders) still load.
TEST_F(UiParticleTest, ReadsTheFormatTagAndItsFirstTag) {
    for (const char* tag : {"zen-particles-1", "zorvane-particles-1"}) {
        // Cleared on each pass, so the empty log below speaks for this tag alone.
        clearLog();
        // The tag is part of the file name, so the second pass cannot be answered with settings
        // from the first.
        ParticleSystem* ps =
            ParticleSystem::create(particleFile(std::string(tag) + ".plist", text("format", tag) + real("life", 2)));
        ASSERT_NE(ps, nullptr) << tag;
        EXPECT_FALSE(ps->isEmptyEffect()) << tag;
        EXPECT_FLOAT_EQ(ps->getConfig().life, 2) << tag;
        EXPECT_TRUE(logLines().empty()) << tag;
    }
}

// Effects made again from one file reuse its settings; a file written anew (or mended) is read again.
TEST_F(UiParticleTest, AFileWrittenAnewIsReadAgain) {
    // There is no format key here, so the tag is optional.
    const std::string file = particleFile("again.plist", real("life", 2));
    EXPECT_FLOAT_EQ(ParticleSystem::create(file)->getConfig().life, 2);
    EXPECT_FLOAT_EQ(ParticleSystem::create(file)->getConfig().life, 2);
    // Each rewrite in this test differs in length from the content before it as well as in its
    // values.
    particleFile("again.plist", real("life", 3.5) + real("startSize", 12));
    EXPECT_FLOAT_EQ(ParticleSystem::create(file)->getConfig().life, 3.5f);
    particleFile("again.plist", "<key>life</key><string>long</string>");
    clearLog();
    // The life is now text. The good settings read earlier must not stand in for a file that no
    // longer loads.
    EXPECT_TRUE(ParticleSystem::create(file)->isEmptyEffect());
    EXPECT_EQ(logLines().size(), 1u);
    particleFile("again.plist", real("life", 1.25) + real("startSize", 8) + real("endSize", 4));
    // A failed load must not stick either: the same name works once its content is valid.
    ParticleSystem* mended = ParticleSystem::create(file);
    EXPECT_FALSE(mended->isEmptyEffect());
    EXPECT_FLOAT_EQ(mended->getConfig().life, 1.25f);
}

TEST_F(UiParticleTest, BadFilesGiveAnEmptyEffectAndOneLogLine) {
    struct Case {
        const char* name;
        std::string content;  // empty: the file is not written
    };
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Every entry but the first is written to disk. They cover broken structure, wrong value
    // types, a colour with three parts instead of four, an unknown mode, counts that are
    // fractional or too large, a foreign format tag, and a dict with no known key.
    const Case cases[] = {
        {"missing.plist", ""},
        {"malformed.plist", head + "<dict><key>life</key><real>1</real>"},  // cut short
        {"not-a-dict.plist", head + "<array><real>1</real></array></plist>"},
        {"duration-text.plist", head + "<dict><key>duration</key><string>soon</string></dict></plist>"},
        {"duration-dict.plist", head + "<dict><key>duration</key><dict/></dict></plist>"},
        {"colour-short.plist",
         head + "<dict><key>startColor</key><array><real>1</real><real>1</real><real>1</real></array></dict></plist>"},
        {"mode-unknown.plist", head + "<dict><key>mode</key><string>orbit</string></dict></plist>"},
        {"count-fraction.plist", head + "<dict><key>maxParticles</key><real>2.5</real></dict></plist>"},
        {"count-huge.plist", head + "<dict><key>maxParticles</key><integer>999999999</integer></dict></plist>"},
        {"format-other.plist", head + "<dict><key>format</key><string>other-2</string></dict></plist>"},
        {"no-emitter-keys.plist", head + "<dict><key>colour</key><string>blue</string></dict></plist>"},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        clearLog();
        if (!c.content.empty()) writeTempFile(c.name, c.content);
        ParticleSystem* ps = ParticleSystem::create(c.name);
        // Callers get an object even for a bad file, so they can add it to a scene without a null
        // check.
        ASSERT_NE(ps, nullptr) << c.name;
        EXPECT_TRUE(ps->isEmptyEffect()) << c.name;
        EXPECT_EQ(logLines().size(), 1u) << c.name;
        // Together with the total of one above, this means the single line names the file.
        EXPECT_EQ(countLogLinesWith(c.name), 1) << c.name;
        // All the effects go into the same scene, so one render after the loop covers them
        // together.
        scene->addChild(ps);
        frame(0.1f);
        EXPECT_EQ(ps->getParticleCount(), 0u) << c.name;
    }
    EXPECT_EQ(renderScene(), 0u);  // empty effects draw nothing
}

TEST_F(UiParticleTest, EmitsAtTheRateUpToTheCap) {
    EmitterConfig c;
    // Longer than the 3 seconds the test runs, so no particle dies and the count can only grow.
    c.life = 10;
    c.emissionRate = 10;
    c.maxParticles = 15;
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::createWithConfig(c);
    scene->addChild(ps);
    // Ten frames of 0.1 s at 10 per second give about 10. The tolerance of 1 allows for rounding
    // in the summed time steps.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_NEAR(static_cast<double>(ps->getParticleCount()), 10, 1);
    // By now 3 s have passed, enough for 30 particles, so 15 can only come from the cap.
    for (int i = 0; i < 20; ++i) frame(0.1f);
    EXPECT_EQ(ps->getParticleCount(), 15u);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // Resetting drops the living particles and starts emission again after the stop.
    ps->resetSystem();
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isActive());
}

TEST_F(UiParticleTest, FiniteEffectRemovesItselfWhenItsLastParticleDies) {
    EmitterConfig c;
    // Emission ends at 0.2 s and a particle lives 0.3 s, so the last one dies at about 0.5 s.
    c.duration = 0.2f;
    c.life = 0.3f;
    c.emissionRate = 50;
    Scene* scene = runScene();
    ParticleSystem* kept = ParticleSystem::createWithConfig(c);
    // Held here because the effect leaves the scene by itself and its parent is read afterwards.
    RefPtr<ParticleSystem> removed(ParticleSystem::createWithConfig(c));
    removed->setAutoRemoveOnFinish(true);
    scene->addChild(kept);
    scene->addChild(removed.get());

    frame(0.1f);
    EXPECT_GT(removed->getParticleCount(), 0u);
    // Now at 0.4 s: past the duration, before the last death.
    for (int i = 0; i < 3; ++i) frame(0.1f);
    EXPECT_FALSE(removed->isActive());       // stopped emitting after its duration
    EXPECT_EQ(removed->getParent(), scene);  // but its particles still live
    // Now at 0.8 s, well after the last death.
    for (int i = 0; i < 4; ++i) frame(0.1f);
    EXPECT_EQ(removed->getParent(), nullptr);
    // The control: the same settings without auto-removal stay in the scene, just empty.
    EXPECT_EQ(kept->getParent(), scene);
    EXPECT_EQ(kept->getParticleCount(), 0u);
}

TEST_F(UiParticleTest, FreeParticlesStayInTheWorldGroupedOnesFollowTheEmitter) {
    EmitterConfig c;
    c.life = 5;
    c.emissionRate = 100;
    // One particle per system makes index 0 unambiguous. At 100 per second the first frame is
    // enough to create it.
    c.maxParticles = 1;
    Scene* scene = runScene();
    Node* carrier = Node::create();
    scene->addChild(carrier);
    ParticleSystem* free = ParticleSystem::createWithConfig(c);
    // The config is changed between the calls, so the three systems differ only in position type,
    // and each has to keep the settings it was made with.
    c.positionType = EmitterConfig::PositionType::Grouped;
    ParticleSystem* grouped = ParticleSystem::createWithConfig(c);
    c.positionType = EmitterConfig::PositionType::Relative;
    ParticleSystem* relative = ParticleSystem::createWithConfig(c);
    carrier->addChild(free);
    carrier->addChild(grouped);
    carrier->addChild(relative);
    frame(0.1f);
    ASSERT_EQ(free->getParticleCount(), 1u);

    // Moving the emitters themselves: only grouped particles come along.
    for (ParticleSystem* ps : {free, grouped, relative}) ps->setPosition(100, 0);
    // Positions are read in the emitter's own space: born at the world origin, with the emitter
    // now at x 100, the particle sits at 0 - 100 = -100. No frame runs in between, so the answer
    // must follow the current transforms.
    EXPECT_EQ(free->getParticlePosition(0), Vec2(-100, 0));
    EXPECT_EQ(grouped->getParticlePosition(0), Vec2(0, 0));
    EXPECT_EQ(relative->getParticlePosition(0), Vec2(-100, 0));
    // Moving their parent: relative particles come along too, free ones stay in the world.
    carrier->setPosition(0, 50);
    // The emitter is now at (100, 50) in the world, so a particle still at the origin reads (-100,
    // -50).
    EXPECT_EQ(free->getParticlePosition(0), Vec2(-100, -50));
    EXPECT_EQ(relative->getParticlePosition(0), Vec2(-100, 0));
}

TEST_F(UiParticleTest, RadiusModeOrbitsAtTheRadius) {
    EmitterConfig c;
    c.radiusMode = true;
    c.startRadius = 80;
    c.rotatePerSecond = 90;
    // A spread of 180 either way covers the full circle, so the radius is checked in varied
    // directions.
    c.angleVar = 180;
    c.life = 5;
    c.emissionRate = 100;
    c.maxParticles = 3;
    c.positionType = EmitterConfig::PositionType::Grouped;
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::createWithConfig(c);
    scene->addChild(ps);
    // One second at 90 degrees per second is a quarter turn, during which the distance must not
    // drift.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    ASSERT_EQ(ps->getParticleCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(ps->getParticlePosition(i).length(), 80, 0.01) << i;
}

TEST_F(UiParticleTest, AllParticlesDrawInOneCall) {
    EmitterConfig c;
    c.life = 5;
    c.emissionRate = 100;
    c.maxParticles = 50;
    c.speed = 100;
    c.angleVar = 180;
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::createWithConfig(c);
    ps->setPosition(1024, 768);
    scene->addChild(ps);
    // A single long step has to emit enough for the cap: 100 per second for 1 s, limited to 50.
    frame(1.0f);
    // Makes sure there really are 50 particles, so that one draw call means batching.
    ASSERT_EQ(ps->getParticleCount(), 50u);
    EXPECT_EQ(renderScene(), 1u);
}

TEST_F(UiParticleTest, LeavesTheGamesRandomSeriesAlone) {
    srand48(0x1234ABCD);
    // Braced initialisers are evaluated left to right, so expected[0] is the first number of the
    // series.
    const long expected[2] = {lrand48(), lrand48()};
    // The same seed again, so the series restarts. Any lrand48 call by the scene or the particles
    // before the checks would shift it.
    srand48(0x1234ABCD);
    EmitterConfig c;
    c.life = 1;
    // The variances make the emitter need random numbers; without them the test would prove
    // little.
    c.lifeVar = 0.5f;
    c.speedVar = 10;
    c.angleVar = 180;
    c.emissionRate = 100;
    Scene* scene = runScene();
    scene->addChild(ParticleSystem::createWithConfig(c));
    for (int i = 0; i < 5; ++i) frame(0.1f);
    EXPECT_EQ(lrand48(), expected[0]);
    EXPECT_EQ(lrand48(), expected[1]);
}

}  // namespace
}  // namespace zen::test
