// SdlWindow — the desktop backend: a resizable SDL2 window with a GLES 2.0 context and vsync.
// F11 or Alt+Enter toggles fullscreen.
#pragma once

#include "engine/platform/sdl/SdlGLWindow.h"

namespace zen {

class SdlWindow : public SdlGLWindow {
public:
    bool open(const ViewOptions& options, const GLContextAttrs& attrs) override;
    bool isOffscreen() const override { return false; }

protected:
    bool handleOwnEvent(const SDL_Event& event) override;
};

}  // namespace zen
