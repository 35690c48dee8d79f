// SdlGamepads — game controllers through SDL's game-controller API, hot-plugged: every pad that
// connects is opened and named in one log line, and its buttons and axes go to the InputSink.
#pragma once

#include <SDL.h>

#include <map>

#include "engine/platform/PlatformWindow.h"

namespace zen {

class SdlGamepads {
public:
    SdlGamepads() = default;
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    /// Starts SDL's controller support; pads already plugged in arrive as "added" events. False
    /// (with a log line) when it cannot start: the game plays on without pads.
    bool start();
    /// Handles a controller event; true when it was one.
    bool translate(const SDL_Event& event, InputSink& sink);

private:
    void open(int deviceIndex);
    bool started_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

/// Engine names of SDL's controller buttons and axes.
PadButton padButtonFromSdl(Uint8 button);
PadAxis padAxisFromSdl(Uint8 axis);

}  // namespace zen
