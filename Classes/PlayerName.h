// PlayerName — the name the leaderboard shows for this player, kept under "PlayerName". It is
// limited to a safe length and character set wherever it comes from (typed, or an edited store).
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace PlayerName {

constexpr size_t kMaxLength = 16;

/// Letters, digits, space, '-' and '_' only, no leading or trailing spaces, at most kMaxLength.
std::string sanitize(const std::string& raw);
/// The stored name, sanitised ("" when none).
std::string stored();
void store(const std::string& name);

/// An on-screen keyboard (letters, digits, space, delete, done) for a screen without a keyboard,
/// which a physical keyboard types into as well while it shows (Backspace deletes, Enter is done),
/// on a dim panel over `parent`; `done` gets the sanitised name and the panel goes.
zen::Node* openKeyboard(zen::Node* parent, const std::string& start, std::function<void(const std::string&)> done);

}  // namespace PlayerName
