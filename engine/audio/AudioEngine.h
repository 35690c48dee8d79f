// AudioEngine — background music and sound effects over a swappable backend.
// Backends: SDL_mixer (MP3 and WAV) and a recording backend that plays nothing and keeps every call
// (tests, headless runs, and the fallback when no audio device opens).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zen {

/// One call made to the audio engine, as the recording backend keeps it.
struct AudioCall {
    std::string op;    ///< "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "musicVolume",
                       ///< "playEffect", "stopEffect", "stopAllEffects", "pauseAllEffects",
                       ///< "resumeAllEffects", "effectsVolume"
    std::string file;  ///< for play calls
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1, volume = 1;
    unsigned id = 0;  ///< the effect id returned or targeted
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    /// Returns a new id (> 0), or 0 when the sound cannot play.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

class AudioEngine {
public:
    static AudioEngine& instance();

    /// Chooses the backend: "sdl" tries the device and falls back to recording (logged);
    /// "record" always records. Calls made before init() record.
    void init(const std::string& backend);
    void shutdown();

    /// Looping (or once) music by file name through FileUtils. A missing file logs once.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    /// Plays an effect; returns its id, or 0 (invalid) when the file is missing (logged) or it fails.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    /// The player's own level for each bus (0 to 1): it scales every volume the game sets, so a
    /// scene's choice (quieter music under a page) and the player's setting both hold.
    void setPlayerLevels(float music, float effects);
    float getPlayerMusicLevel() const { return playerMusic_; }
    float getPlayerEffectsLevel() const { return playerEffects_; }

    /// The calls since init, the newest few thousand (kept by every backend), and a hook that sees
    /// each as it happens.
    const std::vector<AudioCall>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    void setCallObserver(std::function<void(const AudioCall&)> observer) { observer_ = std::move(observer); }
    /// Name of the active backend ("sdl" or "record").
    std::string getBackendName() const { return backendName_; }

private:
    AudioEngine();
    void record(AudioCall call);
    std::unique_ptr<AudioBackend> backend_;
    std::string backendName_ = "record";
    std::vector<AudioCall> calls_;
    std::function<void(const AudioCall&)> observer_;
    /// Full path of a sound, or empty (logged once per name) when no search folder has it.
    std::string resolve(const std::string& file);
    float musicVolume_ = 1, effectsVolume_ = 1;
    float playerMusic_ = 1, playerEffects_ = 1;
    std::set<std::string> reportedMissing_;
};

}  // namespace zen
