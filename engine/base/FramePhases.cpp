/*
 * One shared state holds the running phase and when its stretch began; entering or leaving a scope
 * closes that stretch, and each scope keeps the phase it interrupted, so nesting unwinds like a
 * stack. Nothing here locks.
 */
#include "engine/base/FramePhases.h"

#include <chrono>

namespace zen::phases {

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    bool on = false;
    int current = -1;  // the phase being charged now, -1 for none
    Clock::time_point since;
    Times spent{};
};

State state;

// Charges the current phase up to now and starts a new stretch.
void charge() {
    const Clock::time_point now = Clock::now();
    if (state.current >= 0)
        state.spent[size_t(state.current)] += std::chrono::duration<double, std::milli>(now - state.since).count();
    state.since = now;
}

}  // namespace

void setEnabled(bool on) {
    state = State();
    state.on = on;
}

bool enabled() {
    return state.on;
}

Times take() {
    // Closes the open stretch first, so a take inside a 12 ms scope, 5 ms in, returns 5 and leaves
    // 7 for the next.
    if (state.on && state.current >= 0) charge();
    const Times out = state.spent;
    state.spent = Times{};
    return out;
}

const char* name(Phase phase) {
    switch (phase) {
        case Phase::Decode:
            return "decode";
        case Phase::Upload:
            return "upload";
        case Phase::Sheets:
            return "sheets";
        case Phase::TextureDelete:
            return "delete";
        case Phase::Music:
            return "music";
        case Phase::Count:
            break;
    }
    return "?";
}

Scope::Scope(Phase phase) : on_(state.on) {
    if (!on_) return;
    charge();
    previous_ = state.current;
    state.current = int(phase);
}

Scope::~Scope() {
    // A scope entered while timing was off saved no phase, so it must not restore one.
    if (!on_ || !state.on) return;
    charge();
    state.current = previous_;
}

}  // namespace zen::phases
