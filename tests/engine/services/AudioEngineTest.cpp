// AudioEngine: every call recorded and observed, missing files, and the device fallback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ServicesTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/History.h"
#include "engine/storage/FileUtils.h"

namespace zen::test {
namespace {

// A tiny valid 16-bit mono WAV of silence.
std::string silentWav() {
    // 800 samples at 8000 Hz last a tenth of a second and take 1600 bytes at two bytes each.
    const uint32_t samples = 800, rate = 8000, dataBytes = samples * 2;
    std::string w;
    // Appends the value's bytes as they lie in memory, which matches the little-endian fields of
    // RIFF on a little-endian host.
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    w += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk, 8 for the
    // data header, then the samples, here 1636.
    u32(36 + dataBytes);
    w += "WAVEfmt ";
    // The fmt chunk holds 16 bytes: format 1 (PCM), one channel, the sample rate, 16000 bytes a
    // second, 2 bytes a frame and 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(dataBytes);
    w.append(dataBytes, '\0');
    return w;
}

// Gives each test a folder of its own with two playable sounds. The engine and the search paths
// are process-wide, so TearDown has to undo what a test did to them.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = FileUtils::instance().getSearchPaths();
        dir.write("sounds/preview.wav", silentWav());
        dir.write("sounds/ExhaustNormal.wav", silentWav());
        FileUtils::instance().setSearchPaths({dir.file("sounds")});
    }
    void TearDown() override {
        // Observers capture locals of the test body, which are gone by now, so the observer is
        // cleared before init can touch the engine again.
        audio().setCallObserver(nullptr);
        audio().init("record");
        FileUtils::instance().setSearchPaths(saved_);
    }
    AudioEngine& audio() { return AudioEngine::instance(); }
    TempDir dir;

private:
    std::vector<std::string> saved_;
};

TEST_F(AudioEngineTest, EveryCallIsRecordedWithItsArgumentsAndObserved) {
    audio().init("record");
    std::vector<std::string> observed;
    audio().setCallObserver([&](const AudioCall& c) { observed.push_back(c.op); });
    audio().playBackgroundMusic("preview.wav", true);
    const unsigned loop = audio().playEffect("ExhaustNormal.wav", true, 1.0f, -0.5f, 0.8f);
    const unsigned click = audio().playEffect("preview.wav");
    audio().stopEffect(loop);
    audio().pauseBackgroundMusic();
    // State queries like this one are not recorded; only the eight calls that act on sound are
    // counted below.
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().setEffectsVolume(0.25f);
    audio().stopAllEffects();

    EXPECT_NE(loop, 0u);
    EXPECT_NE(click, 0u);
    EXPECT_NE(loop, click);
    const std::vector<AudioCall>& calls = audio().getCalls();
    // By index: 0 music, 1 loop, 2 click, 3 stopEffect, 4 pause, 5 resume, 6 effects volume, 7
    // stopAllEffects.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].op, "playMusic");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[1].file, "ExhaustNormal.wav");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.8f);
    EXPECT_EQ(calls[1].id, loop);
    // The click was played with the file name alone, so this checks the default for loop.
    EXPECT_FALSE(calls[2].loop);
    EXPECT_EQ(calls[3].op, "stopEffect");
    EXPECT_EQ(calls[3].id, loop);
    EXPECT_FLOAT_EQ(calls[6].volume, 0.25f);
    EXPECT_EQ(observed.size(), calls.size());
    EXPECT_EQ(observed.back(), "stopAllEffects");
}

TEST_F(AudioEngineTest, AMissingFileGivesIdZeroAndLogsOnceButIsStillRecorded) {
    audio().init("record");
    LogRecorder log;
    EXPECT_EQ(audio().playEffect("Missing.mp3"), 0u);
    EXPECT_EQ(audio().playEffect("Missing.mp3"), 0u);
    audio().playBackgroundMusic("MissingMusic.mp3");
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Two plays of the same missing file log once. The line for MissingMusic.mp3 does not contain
    // this text, so the two counts stay apart.
    EXPECT_EQ(log.countContaining("Missing.mp3"), 1);
    EXPECT_EQ(log.countContaining("MissingMusic.mp3"), 1);
    ASSERT_EQ(audio().getCalls().size(), 3u);
    EXPECT_EQ(audio().getCalls()[0].id, 0u);
    audio().stopEffect(0);  // stopping the invalid id is harmless
}

TEST_F(AudioEngineTest, TheMixerBackendPlaysOnTheDummyDevice) {
    // Must come before init, as SDL reads the variable when it opens its audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio().init("sdl");
    ASSERT_EQ(audio().getBackendName(), "sdl");
    const unsigned a = audio().playEffect("ExhaustNormal.wav", true, 1.0f, 1.0f, 0.5f);
    // Playing the same file again gives a new id: an id stands for one playing sound, not for a
    // file, so stopping a leaves b alone.
    const unsigned b = audio().playEffect("ExhaustNormal.wav", true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio().stopEffect(a);
    audio().playBackgroundMusic("preview.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // A file that exists but is not a sound: id 0, logged, no crash.
    dir.write("sounds/bad.wav", "not a wave");
    LogRecorder log;
    EXPECT_EQ(audio().playEffect("bad.wav"), 0u);
    EXPECT_EQ(log.countContaining("bad.wav"), 1);
    audio().shutdown();
}

TEST_F(AudioEngineTest, WithoutADeviceTheEngineRecordsAndSaysSoOnce) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    // An unknown driver name makes opening the device fail, which forces the fallback to the
    // record backend.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogRecorder log;
    audio().init("sdl");
    // The variable can go back as soon as init has returned, before any check that might fail.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(audio().getBackendName(), "record");
    EXPECT_EQ(log.countContaining("recorded but not played"), 1);
    EXPECT_NE(audio().playEffect("preview.wav"), 0u);
    EXPECT_EQ(audio().getCalls().size(), 1u);
}

TEST_F(AudioEngineTest, AnHourOfSoundsKeepsOnlyTheNewestCallsButTheObserverSeesThemAll) {
    audio().init("record");
    size_t observed = 0;
    audio().setCallObserver([&observed](const AudioCall&) { ++observed; });
    // Well above the 2 * kHistoryKept allowed below, so old calls must have been dropped for the
    // test to pass.
    const unsigned calls = 5 * kHistoryKept + 7;
    unsigned last = 0;
    // The rising pitch numbers the calls: steps of 1e-4 are far wider than float spacing at these
    // values, so neighbours stay distinct.
    for (unsigned i = 0; i < calls; ++i) last = audio().playEffect("preview.wav", false, 1.0f + float(i) * 1e-4f);
    audio().setCallObserver(nullptr);
    EXPECT_EQ(observed, calls);
    const std::vector<AudioCall>& kept = audio().getCalls();
    // The history may grow past kHistoryKept before it is cut, so its size is checked as a range
    // and not as one number.
    EXPECT_GE(kept.size(), kHistoryKept);
    EXPECT_LE(kept.size(), 2 * kHistoryKept);
    EXPECT_EQ(kept.back().id, last);
    // Strictly rising pitch rules out both reordered and repeated calls.
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_LT(kept[i - 1].pitch, kept[i].pitch) << "in order, none lost";
}

}  // namespace
}  // namespace zen::test
