// PlayerSettings — see PlayerSettings.h.
#include "PlayerSettings.h"

#include <algorithm>

#include "StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"

namespace PlayerSettings {
namespace {
// Keeps the two volume levels and the fullscreen flag in the settings store and passes them on to
// the audio engine and the window. The percent setters store first, because applyAudioLevels reads
// both levels back and sends them together as fractions. Reading turns a missing key into 100 and
// clamps the rest, so a stored 130 counts as 100.
int percentOf(const Keys::IntKey& key) {
    if (!zen::SettingsStore::instance().hasKey(key.name)) return 100;
    return std::clamp(key.get(), 0, 100);
}
zen::GLView* view() {
    return zen::Director::getInstance()->getOpenGLView();
}
}  // namespace

int musicPercent() {
    return percentOf(Keys::MusicVolume);
}
int soundPercent() {
    return percentOf(Keys::SoundVolume);
}
void setMusicPercent(int percent) {
    Keys::MusicVolume.set(std::clamp(percent, 0, 100));
    applyAudioLevels();
}
void setSoundPercent(int percent) {
    Keys::SoundVolume.set(std::clamp(percent, 0, 100));
    applyAudioLevels();
}
void applyAudioLevels() {
    zen::AudioEngine::instance().setPlayerLevels(musicPercent() / 100.0f, soundPercent() / 100.0f);
}

bool fullscreenStored() {
    return Keys::Fullscreen.get() == 1;
}
void setFullscreen(bool on) {
    Keys::Fullscreen.set(on ? 1 : 0);
    if (zen::GLView* v = view()) v->setFullscreen(on);
}
void applyFullscreen() {
    zen::GLView* v = view();
    // This can switch fullscreen on but not off: without the stored flag the window stays as it
    // is.
    if (v && !v->isOffscreen() && fullscreenStored()) v->setFullscreen(true);
}

}  // namespace PlayerSettings
