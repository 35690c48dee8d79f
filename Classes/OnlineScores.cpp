// OnlineScores — process-wide: one backend, one last standing.
#include "OnlineScores.h"

#include <optional>

namespace OnlineScores {
namespace {
// Holds the process-wide backend pointer, which is not owned or deleted here, the latest standing,
// and the one callback told about new standings.
Backend* gBackend = nullptr;
std::optional<Standing> gStanding;
std::function<void(const Standing&)>& listener() {
    static std::function<void(const Standing&)> l;
    return l;
}
}  // namespace

Backend* backend() {
    return gBackend;
}
void setBackend(Backend* b) {
    gBackend = b;
}

void deliverStanding(const Standing& standing) {
    // Stored before the callback runs, so a listener that calls lastStanding() already sees this
    // answer.
    gStanding = standing;
    if (listener()) listener()(standing);
}
const Standing* lastStanding() {
    // Points into the stored value, so it must not be kept across clearStanding().
    return gStanding ? &*gStanding : nullptr;
}
void clearStanding() {
    gStanding.reset();
}
void setStandingListener(std::function<void(const Standing&)> l) {
    listener() = std::move(l);
}

}  // namespace OnlineScores
