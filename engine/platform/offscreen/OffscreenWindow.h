// OffscreenWindow — the headless backend: SDL's offscreen video driver, which gives a real GLES 2.0
// context through EGL and Mesa without any display. Tests, CI and --headless use it.
#pragma once

#include "engine/platform/sdl/SdlGLWindow.h"

namespace zen {

class OffscreenWindow : public SdlGLWindow {
public:
    bool open(const ViewOptions& options, const GLContextAttrs& attrs) override;
    bool isOffscreen() const override { return true; }
    /// The frame never changes size here.
    void setFullscreen(bool) override {}
    /// Swapping a pbuffer submits nothing: without a flush here Mesa keeps every frame's commands
    /// queued (tens of kilobytes per draw call) and a long headless run grows by the frame.
    void swap() override;
};

}  // namespace zen
