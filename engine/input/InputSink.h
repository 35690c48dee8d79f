// InputSink — what a platform backend reports while pumping events. Coordinates are frame pixels,
// origin top-left. The input router implements it; backends (engine/platform/) call it.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/input/Gamepad.h"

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

}  // namespace zen
