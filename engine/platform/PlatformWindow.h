// PlatformWindow — the one seam a new platform implements (window or surface, GL context, input
// events, clock). Backends: sdl/ (desktop window) and offscreen/ (SDL offscreen driver + EGL).
//
// A port (Android) provides: open() with the context attributes, frame size, event pumping into
// the InputSink, swap, fullscreen, and focus notifications.
#pragma once

#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/platform/GLView.h"

namespace zen {

/// What a backend reports while pumping events. Coordinates are frame pixels, origin top-left.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void touchesBegan(const std::vector<int>& ids, const std::vector<Vec2>& pixels) = 0;
    virtual void touchesMoved(const std::vector<int>& ids, const std::vector<Vec2>& pixels) = 0;
    virtual void touchesEnded(const std::vector<int>& ids, const std::vector<Vec2>& pixels) = 0;
    virtual void touchesCancelled(const std::vector<int>& ids, const std::vector<Vec2>& pixels) = 0;
    /// Engine key code (see input/KeyCode.h), pressed or released.
    virtual void key(int keyCode, bool pressed) = 0;
    virtual void focusLost() = 0;
    virtual void focusGained() = 0;
    virtual void resized(int widthPixels, int heightPixels) = 0;
    virtual void quitRequested() = 0;
    /// A game controller's button or axis (see input/Gamepad.h); hot-plugged pads report too.
    virtual void padButton(PadButton button, bool pressed) { (void)button, (void)pressed; }
    virtual void padAxis(PadAxis axis, float value) { (void)axis, (void)value; }
    /// Text the platform composed from keys while text input is on (UTF-8).
    virtual void text(const std::string& utf8) { (void)utf8; }
};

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
