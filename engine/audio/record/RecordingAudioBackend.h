// RecordingAudioBackend — plays nothing. Hands out effect ids and tracks the music state so callers
// see the same answers as with a device (tests, headless runs, and the fallback without a device).
#pragma once

#include <set>

#include "engine/audio/AudioEngine.h"

namespace zen {

class RecordingAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override { playing_ = paused_ = false; }
    void pauseMusic() override { paused_ = playing_; }
    void resumeMusic() override { paused_ = false; }
    bool isMusicPlaying() const override { return playing_ && !paused_; }
    void setMusicVolume(float) override {}
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override { active_.erase(id); }
    void stopAllEffects() override { active_.clear(); }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
    /// Looping effects started and not stopped (a one-shot ends at once here).
    const std::set<unsigned>& activeLoops() const { return active_; }

private:
    bool playing_ = false, paused_ = false;
    unsigned nextId_ = 1;
    std::set<unsigned> active_;
};

}  // namespace zen
