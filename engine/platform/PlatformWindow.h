// PlatformWindow — the one seam a new platform implements (window or surface, GL context, input
// events, clock). Backends: sdl/ (desktop window) and offscreen/ (SDL offscreen driver + EGL).
//
// A port (Android) provides: open() with the context attributes, frame size, event pumping into
// the InputSink (engine/input/InputSink.h), swap, fullscreen, and focus notifications.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputSink.h"
#include "engine/platform/GLView.h"

namespace zen {

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    /// Creates the surface and a current GLES 2 context. False (after logging) on failure.
    virtual bool open(const ViewOptions& options, const GLContextAttrs& attrs) = 0;
    virtual int frameWidth() const = 0;
    virtual int frameHeight() const = 0;
    /// Pumps pending platform events into the sink.
    virtual void pumpEvents(InputSink& sink) = 0;
    virtual void swap() = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    /// Whether the window fills the screen (a surface that cannot says false).
    virtual bool isFullscreen() const { return false; }
    virtual bool isOffscreen() const = 0;
    /// Starts (true) or stops composing text from keys (an input method, dead keys); off by default,
    /// so keys are only keys while nothing types.
    virtual void setTextInput(bool on) { (void)on; }
};

/// Makes the backend named in options.backend ("sdl" or "offscreen"); null for an unknown name.
std::unique_ptr<PlatformWindow> createPlatformWindow(const std::string& backend);

}  // namespace zen
