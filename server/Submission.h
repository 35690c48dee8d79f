// Submission — one finished game sent to the score server: the player's name, the claimed score
// and the game's replay. Parsing checks every field before anything else looks at it.
//
//   {"name": "Ada", "score": 1638, "replay": "<base64 of the replay file>"}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/Wire.h"

namespace scores {

struct Submission {
    std::string name;
    int64_t score = 0;
    std::string replay;  ///< the replay's bytes (decoded)
};

/// Reads a submission; false with a short reason when the body is not one. `maxReplayBytes` bounds
/// the decoded replay.
bool parseSubmission(std::string_view body, size_t maxReplayBytes, Submission& out, std::string& error);

}  // namespace scores
