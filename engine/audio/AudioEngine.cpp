// AudioEngine — the game's sound front: resolves names through FileUtils, records every call, and
// forwards to the active backend (SDL_mixer, or the silent recording backend).
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/audio/record/RecordingAudioBackend.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/base/FramePhases.h"
#include "engine/base/History.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {
// Passes sound calls to a replaceable backend and keeps a history of them that an observer can
// follow. A play call resolves its file name first and reaches the backend only if a path was
// found, but is recorded either way. The volume sent to the backend is the game's volume times the
// player's level, and both are kept here so that either can change alone. When no device can be
// opened, a recording backend takes over, so callers need no special case.
const char* kTag = "AudioEngine";

AudioCall makeCall(const char* op) {
    AudioCall c;
    c.op = op;
    return c;
}
}  // namespace

AudioEngine& AudioEngine::instance() {
    // Created on first use and never deleted, so it outlives other static objects at exit.
    static AudioEngine* engine = new AudioEngine();
    return *engine;
}

// Gives calls made before init() a backend to go to.
AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

void AudioEngine::init(const std::string& backend) {
    // The old backend is released before a new one is opened, so the two don't overlap.
    backend_.reset();
    calls_.clear();
    reportedMissing_.clear();
    musicVolume_ = effectsVolume_ = 1;
    // Player levels are reset too, so they have to be set again after init().
    playerMusic_ = playerEffects_ = 1;
    if (backend == "sdl") {
        std::string why;
        backend_ = SdlAudioBackend::open(why);
        if (backend_) {
            backendName_ = "sdl";
            return;
        }
        ZLOG_WARN(kTag, "no audio device (%s); sounds are recorded but not played", why.c_str());
    } else if (backend != "record") {
        ZLOG_WARN(kTag, "unknown audio backend \"%s\"; sounds are recorded but not played", backend.c_str());
    }
    backend_ = std::make_unique<RecordingAudioBackend>();
    backendName_ = "record";
}

void AudioEngine::shutdown() {
    // Replaced rather than cleared, so later calls still have a backend. History and volumes stay.
    backend_ = std::make_unique<RecordingAudioBackend>();
    backendName_ = "record";
}

void AudioEngine::record(AudioCall call) {
    appendToHistory(calls_, std::move(call));
    // Runs after the append, because the observer is handed the stored entry.
    if (observer_) observer_(calls_.back());
}

std::string AudioEngine::resolve(const std::string& file) {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    // insert().second is true only for a new name, so each missing file is logged once until
    // init() clears the set.
    if (path.empty() && reportedMissing_.insert(file).second)
        ZLOG_ERROR(kTag, "sound %s not found on the search path", file.c_str());
    return path;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    AudioCall c = makeCall("playMusic");
    c.file = file;
    c.loop = loop;
    // The game's own volume, without the player's level.
    c.volume = musicVolume_;
    const phases::Scope timed(phases::Phase::Music);
    const std::string path = resolve(file);
    // With a missing file the backend isn't called, so music already playing is left alone.
    if (!path.empty()) backend_->playMusic(path, loop);
    record(std::move(c));
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    record(makeCall("stopMusic"));
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    record(makeCall("pauseMusic"));
}

void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
    record(makeCall("resumeMusic"));
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    // Game volume 0.5 and player level 0.4 send 0.2 to the backend, while 0.5 is recorded.
    backend_->setMusicVolume(volume * playerMusic_);
    AudioCall c = makeCall("musicVolume");
    c.volume = volume;
    record(std::move(c));
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    AudioCall c = makeCall("playEffect");
    c.file = file;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.volume = effectsVolume_;
    const std::string path = resolve(file);
    // Id 0 stands for a sound that wasn't found; stopEffect doesn't forward it.
    c.id = path.empty() ? 0 : backend_->playEffect(path, loop, pitch, pan, gain);
    // Copied out before c is moved from.
    const unsigned id = c.id;
    record(std::move(c));
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    if (id != 0) backend_->stopEffect(id);
    AudioCall c = makeCall("stopEffect");
    c.id = id;
    record(std::move(c));
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
    record(makeCall("stopAllEffects"));
}

void AudioEngine::pauseAllEffects() {
    backend_->pauseAllEffects();
    record(makeCall("pauseAllEffects"));
}

void AudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
    record(makeCall("resumeAllEffects"));
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    backend_->setEffectsVolume(volume * playerEffects_);
    AudioCall c = makeCall("effectsVolume");
    c.volume = volume;
    record(std::move(c));
}

void AudioEngine::setPlayerLevels(float music, float effects) {
    // Only the player's levels are clamped here. Both products are then sent again, so sounds
    // follow at once; this change isn't recorded.
    playerMusic_ = std::clamp(music, 0.0f, 1.0f);
    playerEffects_ = std::clamp(effects, 0.0f, 1.0f);
    backend_->setMusicVolume(musicVolume_ * playerMusic_);
    backend_->setEffectsVolume(effectsVolume_ * playerEffects_);
}

}  // namespace zen
