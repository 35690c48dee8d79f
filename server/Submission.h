// Submission — one finished game sent to the score server: the player's name, the claimed score
// and the game's replay. Parsing checks every field before anything else looks at it.
//
//   {"name": "Ada", "score": 1638, "replay": "<base64 of the replay file>"}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

inline constexpr size_t kMaxNameLength = 16;

struct Submission {
    std::string name;
    int64_t score = 0;
    std::string replay;  ///< the replay's bytes (decoded)
};

/// A player name: 1 to 16 characters of letters, digits, space, '_', '-' and '.', not starting or
/// ending with a space (nothing that could be markup on a page or a second line in a log).
bool isValidName(std::string_view name);

/// Reads a submission; false with a short reason when the body is not one. `maxReplayBytes` bounds
/// the decoded replay.
bool parseSubmission(std::string_view body, size_t maxReplayBytes, Submission& out, std::string& error);

/// Standard base64 (with padding); false on any other character or a bad length.
bool decodeBase64(std::string_view text, std::string& out, size_t maxBytes);
std::string encodeBase64(std::string_view bytes);

}  // namespace scores
