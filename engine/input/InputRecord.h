// InputRecord — one call that reached the input router from outside (the backend or an injection),
// in design points, so that the same call can be made again later and lead to the same touches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace zen {

struct InputRecord {
    enum class Op : uint8_t { Touches = 1, Key, PadButton, PadAxis, FocusLost, FocusGained, Resized };
    /// Touch phases, in the router's order.
    enum Phase : uint8_t { Began = 0, Moved, Ended, Cancelled };

    Op op = Op::Touches;
    uint8_t phase = Began;      ///< Touches
    std::vector<int> ids;       ///< Touches
    std::vector<Vec2> points;   ///< Touches, design points
    int code = 0;               ///< Key: KeyCode; PadButton: PadButton; PadAxis: PadAxis
    bool pressed = false;       ///< Key, PadButton
    float value = 0;            ///< PadAxis
    int width = 0, height = 0;  ///< Resized, frame pixels
};

/// What the router holds between calls: touches down (a finger, the mouse, a key's half) and what
/// holds each half, so that a game that takes over while input is held can be played again from the
/// same state (InputRouter::heldInput / restoreHeldInput).
struct HeldInput {
    struct HeldTouch {
        int id = 0;
        Vec2 start, previous, location;  ///< design points
    };
    std::vector<HeldTouch> touches;
    std::vector<int> leftHolds, rightHolds;  ///< sources: key codes and pad controls
    float stickX = 0, stickY = 0;
    bool empty() const {
        return touches.empty() && leftHolds.empty() && rightHolds.empty() && stickX == 0 && stickY == 0;
    }
};

}  // namespace zen
