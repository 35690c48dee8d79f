// PlayerSettings — what the player sets on the settings page and the launch applies: the music
// and sound levels (stored as percent) and the desktop window's fullscreen.
#pragma once

namespace PlayerSettings {

/// Stored percent of a level, 100 when it was never set; always 0 to 100.
int musicPercent();
int soundPercent();
void setMusicPercent(int percent);
void setSoundPercent(int percent);
/// Hands the stored levels to the audio engine.
void applyAudioLevels();

bool fullscreenStored();
/// Stores the choice and applies it to the window, if there is one.
void setFullscreen(bool on);
/// At launch: a window that should fill the screen does.
void applyFullscreen();

}  // namespace PlayerSettings
