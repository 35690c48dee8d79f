// SdlWindow — desktop window backend.
#include "engine/platform/sdl/SdlWindow.h"

namespace zen {

bool SdlWindow::open(const ViewOptions& options, const GLContextAttrs& attrs) {
    // SDL picks the driver (x11, wayland...) or takes SDL_VIDEODRIVER from the environment.
    if (!openWith(nullptr, options, attrs, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI, true)) return false;
    pads_.start();
    return true;
}

bool SdlWindow::handleOwnEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
    if (key != SDLK_F11 && !altEnter) return false;
    const bool isFullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    setFullscreen(!isFullscreen);
    return true;
}

}  // namespace zen
