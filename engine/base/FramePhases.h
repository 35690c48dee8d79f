// FramePhases — where a frame's main-thread time goes, by phase (picture decoding, uploads, sheet
// parsing, texture deletes, music): off unless a benchmark turns it on. Times are exclusive: a
// phase entered inside another is charged to itself only.
#pragma once

#include <array>
#include <cstddef>

namespace zen::phases {

enum class Phase : int { Decode, Upload, Sheets, TextureDelete, Music, Count };
constexpr size_t kPhaseCount = size_t(Phase::Count);
using Times = std::array<double, kPhaseCount>;

void setEnabled(bool on);
bool enabled();
/// Milliseconds spent in each phase since the last take (then back to zero).
Times take();
const char* name(Phase phase);

/// Charges the time until it goes to `phase`.
class Scope {
public:
    explicit Scope(Phase phase);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    int previous_ = -1;
    bool on_ = false;
};

}  // namespace zen::phases
