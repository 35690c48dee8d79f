// SdlWindow — the desktop backend: a resizable SDL2 window with a GLES 2.0 context and vsync.
// F11 or Alt+Enter toggles fullscreen. Game controllers are opened as they connect.
#pragma once

#include "engine/platform/sdl/SdlGLWindow.h"
#include "engine/platform/sdl/SdlGamepads.h"

namespace zen {

class SdlWindow : public SdlGLWindow {
public:
    bool open(const ViewOptions& options, const GLContextAttrs& attrs) override;
    bool isOffscreen() const override { return false; }

protected:
    bool handleOwnEvent(const SDL_Event& event) override;
    bool handlePadEvent(const SDL_Event& event, InputSink& sink) override { return pads_.translate(event, sink); }

private:
    SdlGamepads pads_;
};

}  // namespace zen
