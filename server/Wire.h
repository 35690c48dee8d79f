// Wire — what the game and the server agree on: how a replay travels inside a JSON submission
// (base64) and what a player name may be.
#pragma once

#include <string>
#include <string_view>

namespace scores {

inline constexpr size_t kMaxNameLength = 16;

/// A player name: 1 to 16 characters of letters, digits, space, '_', '-' and '.', not starting or
/// ending with a space (nothing that could be markup on a page or a second line in a log).
bool isValidName(std::string_view name);

/// Standard base64 (with padding); false on any other character, a bad length or more than
/// `maxBytes` decoded.
bool decodeBase64(std::string_view text, std::string& out, size_t maxBytes);
std::string encodeBase64(std::string_view bytes);

}  // namespace scores
