// SdlAudioBackend — music and effects through SDL_mixer (MP3 and WAV).
// Music is one Mix_Music; effects are cached Mix_Chunks played on mixer channels. An effect id maps
// to the channel it started on, and only while that channel still plays that id. Both buses are
// mixed with headroom and the output passes a limiter, so the mix never clips.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace zen {

class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the audio device; null when no device can be opened, with the reason in `why`.
    static std::unique_ptr<SdlAudioBackend> open(std::string& why);
    ~SdlAudioBackend() override;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    SdlAudioBackend() = default;
    Mix_Chunk* chunkFor(const std::string& path);
    int channelOf(unsigned id) const;
    void applyVolume(int channel);

    _Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<unsigned> channelOwner_;  // id playing on each channel (0 = none)
    std::vector<float> channelGain_;
    std::vector<bool> looping_;
    float effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

}  // namespace zen
