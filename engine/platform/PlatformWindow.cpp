// PlatformWindow — picks the window backend by name.
#include "engine/platform/PlatformWindow.h"

#include "engine/platform/offscreen/OffscreenWindow.h"
#include "engine/platform/sdl/SdlWindow.h"

namespace zen {

PlatformWindow* createPlatformWindow(const std::string& backend) {
    if (backend == "sdl") return new SdlWindow();
    if (backend == "offscreen") return new OffscreenWindow();
    return nullptr;
}

}  // namespace zen
