// InputScript — timed input for --input: touches in design points and key presses, each injected
// at the start of a numbered frame (the first frame is 1).
//
//   FRAME down|move|up ID X Y
//   FRAME key down|up NAME       (left, right, a, d, back, escape, space, enter, tab...)
//   FRAME pad down|up BUTTON     (a, b, x, y, start, back, lb, rb, dpup, dpdown, dpleft, dpright)
//   FRAME pad axis AXIS VALUE    (leftx, lefty, lt, rt; sticks -1..1 with y down, triggers 0..1)
//   FRAME text "TYPED"           (typed text for a field that takes typing; UTF-8, \" and \\ escaped,
//                                 1 to 256 bytes, no control characters)
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

namespace zen {
class InputRouter;
}

namespace host {

struct InputEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, PadDown, PadUp, PadAxis, Text };
    long frame = 1;
    Kind kind = Kind::TouchDown;
    int id = 0;
    zen::Vec2 point;
    zen::KeyCode key = zen::KeyCode::None;
    zen::PadButton button = zen::PadButton::Other;
    zen::PadAxis axis = zen::PadAxis::Other;
    float value = 0;   ///< axis position
    std::string text;  ///< typed text
};

class InputScript {
public:
    /// Limits far beyond any real script: a longer line or a bigger file is refused, not read on.
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxFileBytes = 64u << 20;

    /// Parses script text; false with `error` naming the line when a line is malformed.
    bool parse(const std::string& text, std::string& error);
    /// Reads and parses a file.
    bool load(const std::string& path, std::string& error);
    /// Injects the events of `frame` in file order (looked up, not searched for).
    void inject(long frame, zen::InputRouter& router) const;
    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::vector<InputEvent> events_;
    std::vector<size_t> byFrame_;  // indexes into events_, by frame, file order within a frame
};

}  // namespace host
