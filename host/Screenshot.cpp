// Screenshot — glReadPixels of the frame, flipped to top-down rows, saved through Image::savePNG.
#include "host/Screenshot.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Texture.h"

namespace host {

bool saveFramebufferPNG(const std::string& path) {
    zen::GLView* view = zen::Director::getInstance()->getOpenGLView();
    if (!view) {
        ZLOG_ERROR("host", "no view to take a screenshot of");
        return false;
    }
    const zen::Size frame = view->getFrameSize();
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    // A frame without area gives up here, before the buffer is sized and before GL is called.
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    // Selects the default framebuffer, whatever was bound before, and leaves it bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows are packed without padding, matching the w * 4 bytes per row that the buffer size and
    // the flip below count on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) {
        ZLOG_ERROR("host", "cannot read the frame for %s", path.c_str());
        return false;
    }
    zen::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first. With h = 3, output row 0 copies source row 2, row 1 copies
    // row 1 and row 2 copies row 0.
    for (int y = 0; y < h; ++y) std::memcpy(image.rgba.data() + row * y, bottomUp.data() + row * (h - 1 - y), row);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the screen is opaque
    if (!image.savePNG(path)) {
        ZLOG_ERROR("host", "cannot write the screenshot %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace host
