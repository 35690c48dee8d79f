// SdlAudioBackend — SDL_mixer device, music stream and effect channels.
#include "engine/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"

namespace zen {

namespace {
// Plays sound through one SDL_mixer music stream and a fixed set of effect channels. open() must
// succeed before an instance exists, and the destructor undoes what it set up. Effects are decoded
// once per path and cached; each one started gets a fresh id, noted in channelOwner_ beside its
// gain in channelGain_, and later calls find the channel again through that id.
const char* kTag = "AudioEngine";
constexpr int kChannels = 32;

// Gain staging: each bus is mixed with headroom so a few loud effects together rarely reach the
// 16-bit ceiling; the output stage makes the level back up and a limiter catches the rest.
// Effects are normalised near full scale, the music tracks quieter: these balance the two.
constexpr float kEffectsBus = 0.35f;
constexpr float kMusicBus = 0.50f;
constexpr float kMakeUp = 2.0f;
constexpr float kCeiling = 0.80f * 32767;  // about -2 dBFS, room for peaks between samples
constexpr int kLoopFadeMs = 40;            // a looping effect starts and stops without a click

int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The output limiter: instant attack, ~150 ms release, one gain for both channels of a frame.
struct Limiter {
    float gain = 1;
    float release = 1;  // per frame, towards 1
};
Limiter gLimiter;

void limitOutput(void* state, Uint8* stream, int bytes) {
    auto* limiter = static_cast<Limiter*>(state);
    auto* samples = reinterpret_cast<Sint16*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(Sint16));
    for (int f = 0; f < frames; ++f) {
        const float l = samples[2 * f] * kMakeUp, r = samples[2 * f + 1] * kMakeUp;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
        limiter->gain = needed < limiter->gain ? needed : std::min(needed, limiter->gain * limiter->release);
        samples[2 * f] = static_cast<Sint16>(std::clamp(l * limiter->gain, -32767.0f, 32767.0f));
        samples[2 * f + 1] = static_cast<Sint16>(std::clamp(r * limiter->gain, -32767.0f, 32767.0f));
    }
}
// While the device is looked for, the sound libraries below SDL (ALSA) print every failed probe
// on stderr; the engine says in one line of its own what came of it.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

bool openDevice(std::string& why) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& why) {
    if (!openDevice(why)) return nullptr;
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    int rate = 0, outChannels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &outChannels) && format == AUDIO_S16SYS && outChannels == 2) {
        gLimiter = Limiter{1, std::pow(2.0f, 1.0f / (0.15f * static_cast<float>(rate)))};  // x2 in 150 ms
        Mix_SetPostMix(limitOutput, &gLimiter);
    } else {
        ZLOG_WARN(kTag, "output is not 16-bit stereo: no limiter");
    }
    Mix_VolumeMusic(mixVolume(kMusicBus));
    const int channels = Mix_AllocateChannels(kChannels);
    backend->channelOwner_.assign(static_cast<size_t>(channels), 0);
    backend->channelGain_.assign(static_cast<size_t>(channels), 1.0f);
    backend->looping_.assign(static_cast<size_t>(channels), false);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    // A failed load leaves music_ null, so the next call and the destructor have nothing to free.
    // The previous music has already stopped by then.
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        ZLOG_ERROR(kTag, "cannot decode music %s (%s)", path.c_str(), Mix_GetError());
        return;
    }
    // Here the count is the number of plays, so 1 means once; Mix_PlayChannel counts extra
    // repeats, so playEffect() passes 0 for the same result. -1 loops forever in both.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        ZLOG_ERROR(kTag, "cannot play %s (%s)", path.c_str(), Mix_GetError());
}

void SdlAudioBackend::stopMusic() {
    Mix_HaltMusic();
}
void SdlAudioBackend::pauseMusic() {
    Mix_PauseMusic();
}
void SdlAudioBackend::resumeMusic() {
    Mix_ResumeMusic();
}
bool SdlAudioBackend::isMusicPlaying() const {
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}
void SdlAudioBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixVolume(std::clamp(volume, 0.0f, 1.0f) * kMusicBus));
}

Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    // The stream is closed here, not by the mixer: SDL_mixer leaks it when decoding fails.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        ZLOG_ERROR(kTag, "cannot decode effect %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    // Only successful loads are cached; a file that fails is tried, and logged, again on each
    // request.
    chunks_[path] = chunk;
    return chunk;
}

int SdlAudioBackend::channelOf(unsigned id) const {
    if (id == 0) return -1;
    for (size_t c = 0; c < channelOwner_.size(); ++c) {
        // A channel keeps its owner id after the sound ends by itself, so the id alone proves
        // nothing. If id 5 ends on channel 3 and id 9 starts there, a late stopEffect(5) matches
        // no channel and leaves 9 playing.
        if (channelOwner_[c] == id && Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
    }
    return -1;
}

void SdlAudioBackend::applyVolume(int channel) {
    Mix_Volume(channel, mixVolume(channelGain_[static_cast<size_t>(channel)] * effectsVolume_ * kEffectsBus));
}

// SDL_mixer cannot change pitch; effects always play at their recorded pitch.
unsigned SdlAudioBackend::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return 0;
    int channel = -1;
    if (loop) {
        // A fade ends on the volume the channel had when it began: set it first.
        channel = Mix_GroupAvailable(-1);
        if (channel >= 0 && static_cast<size_t>(channel) < channelOwner_.size()) {
            Mix_Volume(channel, mixVolume(gain * effectsVolume_ * kEffectsBus));
            channel = Mix_FadeInChannel(channel, chunk, -1, kLoopFadeMs);
        }
    } else {
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel < 0 || static_cast<size_t>(channel) >= channelOwner_.size()) {
        ZLOG_WARN(kTag, "no free channel for %s", path.c_str());
        if (channel >= 0) Mix_HaltChannel(channel);
        return 0;
    }
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    channelOwner_[static_cast<size_t>(channel)] = id;
    channelGain_[static_cast<size_t>(channel)] = gain;
    looping_[static_cast<size_t>(channel)] = loop;
    applyVolume(channel);
    // pan -1 = left only, 0 = centre, 1 = right only. 255/255 removes the panning effect.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    return id;
}

void SdlAudioBackend::stopEffect(unsigned id) {
    const int channel = channelOf(id);
    if (channel < 0) return;
    // A loop fades out; a short effect stops at once.
    if (looping_[static_cast<size_t>(channel)])
        Mix_FadeOutChannel(channel, kLoopFadeMs);
    else
        Mix_HaltChannel(channel);
    channelOwner_[static_cast<size_t>(channel)] = 0;
}

void SdlAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(channelOwner_.begin(), channelOwner_.end(), 0u);
}

void SdlAudioBackend::pauseAllEffects() {
    Mix_Pause(-1);
}
void SdlAudioBackend::resumeAllEffects() {
    Mix_Resume(-1);
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    // Reapplies each channel's own gain, so effects already playing change at once and keep their
    // relative loudness.
    for (size_t c = 0; c < channelOwner_.size(); ++c) applyVolume(static_cast<int>(c));
}

}  // namespace zen
