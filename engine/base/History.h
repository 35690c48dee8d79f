// History — the newest entries of a record kept for traces and tests.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace zen {

/// Entries a history keeps at least; it holds up to twice as many before the oldest go.
constexpr size_t kHistoryKept = 4096;

/// Appends `entry` to `history`, dropping the oldest entries once it holds 2 × `kept`: a game left
/// running for hours must not grow with every sound it plays.
template <class T>
void appendToHistory(std::vector<T>& history, T entry, size_t kept = kHistoryKept) {
    if (history.size() >= 2 * kept) history.erase(history.begin(), history.end() - std::ptrdiff_t(kept));
    history.push_back(std::move(entry));
}

}  // namespace zen
