// PlatformWindow — picks the window backend by name.
#include "engine/platform/PlatformWindow.h"

#include "engine/platform/offscreen/OffscreenWindow.h"
#include "engine/platform/sdl/SdlWindow.h"

namespace zen {

std::unique_ptr<PlatformWindow> createPlatformWindow(const std::string& backend) {
    if (backend == "sdl") return std::make_unique<SdlWindow>();
    if (backend == "offscreen") return std::make_unique<OffscreenWindow>();
    return nullptr;
}

}  // namespace zen
