// Gamepad — the buttons and axes of a game controller as the engine sees them (the common pad
// layout: A at the bottom of the face buttons, B at the right).
#pragma once

#include <string>

namespace zen {

enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Other
};

/// Sticks go from -1 to 1 (y grows downwards, as pads report it); triggers from 0 to 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Other };

/// Script names: "a", "b", "x", "y", "back", "start", "leftshoulder" (or "lb"), "rightshoulder"
/// ("rb"), "dpup", "dpdown", "dpleft", "dpright"; PadButton::Other for an unknown name.
PadButton padButtonFromName(const std::string& name);
/// "leftx", "lefty", "rightx", "righty", "lefttrigger" (or "lt"), "righttrigger" ("rt").
PadAxis padAxisFromName(const std::string& name);

}  // namespace zen
