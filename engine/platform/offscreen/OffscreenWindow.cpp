// OffscreenWindow — SDL offscreen driver + EGL pbuffer surface.
#include "engine/platform/offscreen/OffscreenWindow.h"

#include <GLES2/gl2.h>

namespace zen {

bool OffscreenWindow::open(const ViewOptions& options, const GLContextAttrs& attrs) {
    return openWith("offscreen", options, attrs, 0, false);
}

void OffscreenWindow::swap() {
    if (!window_) return;
    glFinish();
    SdlGLWindow::swap();
}

}  // namespace zen
