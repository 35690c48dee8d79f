// GameSharing — the leaderboard side of the host bridge: score submission and the player's score
// the host reports back through the native callback.
#pragma once

#include <cstdint>

class GameSharing {
public:
    /// Host class holding the leaderboard and app methods.
    static constexpr const char* kActivityClass = "org/zorvane/AppActivity";

    /// Marks the bridge as in use by a scene (nothing to connect: every call goes through the host).
    static void start();
    static bool isStarted() { return started_; }
    /// Submits a score to a leaderboard when the host supports leaderboards. The host takes a
    /// 32-bit score: larger values are clamped, never wrapped.
    static void SubmitScore(int64_t score, int leaderboard);
    /// Asks the host for the player's leaderboard score and keeps it in localPlayerScore.
    static void collectScore();

    /// The player's score as last reported by the host (0 until then).
    static int localPlayerScore;

private:
    static bool started_;
};

/// Native callback the host calls when the player's leaderboard score is ready.
extern "C" void callCppCallback();
