// ReplayCheck — plays a replay again with the game's own code, headless and without drawing, in a
// fresh temporary data folder, and says whether it reaches the score it claims.
#pragma once

#include <cstdint>
#include <string>

#include "host/replay/Replay.h"

namespace host::replay {

struct CheckResult {
    bool accepted = false;
    std::string reason;         ///< why it was refused (empty when accepted)
    int64_t reachedScore = -1;  ///< the score the playback submitted (-1: it never reached game over)
    int board = 0, ball = 0;
    uint32_t frames = 0;  ///< frames played
    double seconds = 0;   ///< time played, in game seconds
};

struct CheckOptions {
    std::string assetDir;  ///< the game's assets (the build's or the installed ones)
};

/// Plays `replay` from its first frame to its last. Accepted only when the playback submits its
/// score exactly in the last frame and that score is the claimed one. Runs the game in this process
/// (it owns the engine while it runs: nothing else may use it meanwhile).
CheckResult check(const Replay& replay, const CheckOptions& options);

/// Reads, bounds-checks and plays replay bytes.
CheckResult checkBytes(const std::string& bytes, const CheckOptions& options);

/// The result as one JSON line: {"verdict":"accepted"|"refused", "reason", "score", "board", "ball",
/// "frames", "seconds", "build"}.
std::string toJson(const CheckResult& result, const std::string& build);

}  // namespace host::replay
