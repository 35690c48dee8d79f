// Helpers shared by the action sources (not for game code).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zen::actions {

inline float clamp01(float t) {
    return std::min(1.0f, std::max(0.0f, t));
}

inline uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

/// A clone keeps its original's tag.
template <class T>
T* tagged(T* action, int tag) {
    if (action) action->setTag(tag);
    return action;
}

}  // namespace zen::actions
