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

}  // namespace zen
