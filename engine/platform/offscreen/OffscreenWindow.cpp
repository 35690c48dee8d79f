// OffscreenWindow — SDL offscreen driver + EGL pbuffer surface.
#include "engine/platform/offscreen/OffscreenWindow.h"

namespace zen {

bool OffscreenWindow::open(const ViewOptions& options, const GLContextAttrs& attrs) {
    return openWith("offscreen", options, attrs, 0, false);
}

}  // namespace zen
