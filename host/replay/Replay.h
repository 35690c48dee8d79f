// Replay — what plays one game again: the random state at the game's build, the window, the stored
// choices the game reads (board, ball, stock, tutorial), every frame's time step and every input
// call with its frame, and the score the player's game reached.
//
// Binary, little-endian, version 2:
//   "ZRPL" u16 version, u8 build length + build text, u16×3 random state, u16 width, u16 height,
//   u8 board, u8 ball, i32 magnets, i32 tezz, i32 revivals, i32 coins, u8 flags, i64 claimed score,
//   u32 frame count, u32 runs + runs × (u32 frames, f32 dt), u32 events + events × (u32 frame, u8 op, ...),
//   held input: u8 touches × (i32 id, f32×6 start, previous, location), u8 + i32 × left holds,
//   u8 + i32 × right holds, f32 stick x, f32 stick y; boxes: u8 count × (u16 + text, u8 + title);
//   ad rewards: u16 count × u32 frame (ascending).
// Version 1 (no held input, no boxes) is still read.
// A reader refuses, before anything is played, a file over kMaxBytes, more than kMaxFrames frames or
// kMaxSeconds of play, a dt outside [0, kMaxDt], events out of order or past the last frame, an
// unknown op, a value that is not finite, or bytes left over.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputRecord.h"

namespace host::replay {

inline constexpr uint16_t kVersion = 2;
inline constexpr size_t kMaxBytes = 4u << 20;
inline constexpr uint32_t kMaxFrames = 1'000'000;
inline constexpr double kMaxSeconds = 4 * 3600.0;
inline constexpr float kMaxDt = 1.0f;
inline constexpr uint32_t kMaxEvents = 400'000;
inline constexpr size_t kMaxTouchesPerEvent = 16;
inline constexpr size_t kMaxBuildLength = 64;
inline constexpr size_t kMaxHeld = 16;
inline constexpr size_t kMaxBoxes = 8;
inline constexpr size_t kMaxBoxText = 2048, kMaxBoxTitle = 64;
inline constexpr size_t kMaxRewards = 1024;

/// The build a replay comes from: its simulation is only checked by the same one.
std::string currentBuild();

struct Replay {
    std::string build;
    std::array<uint16_t, 3> randomState{};
    uint16_t frameWidth = 1024, frameHeight = 768;
    uint8_t board = 1, ball = 1;
    int32_t magnets = 0, tezz = 0, revivals = 0, coins = 0;
    bool tutorial = false;  ///< the game taught the controls (first game)
    bool music = true, ballSound = true;
    bool demoAds = false;  ///< the desktop's demo video ads were on
    int64_t claimedScore = 0;
    /// One time step per frame; frame n (from 1) ran with dts[n - 1].
    std::vector<float> dts;
    struct Event {
        uint32_t frame = 1;
        zen::InputRecord input;
    };
    /// In frame order; an event of frame n happened before that frame's step.
    std::vector<Event> events;
    /// Input held when the game took over (a key or finger down since the screen before), as the
    /// router had it at the end of the first frame.
    zen::HeldInput held;
    struct Box {
        std::string text, title;
    };
    /// Message boxes on screen when the game took over (the daily-coins box of a launch straight
    /// into a game), the one shown first.
    std::vector<Box> boxes;
    /// Frames in which a video ad's reward reached the game (it comes from another thread).
    std::vector<uint32_t> rewardFrames;

    double seconds() const;
};

/// Bytes of a replay (always readable back by decode).
std::string encode(const Replay& replay);
/// Reads and checks a replay; false with a reason when it is refused.
bool decode(const std::string& bytes, Replay& replay, std::string& error);
/// Writes a replay file whole (a temporary file renamed over the name); false (logged) on failure.
bool writeFile(const std::string& path, const Replay& replay);

}  // namespace host::replay
