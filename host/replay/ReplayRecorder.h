// ReplayRecorder — records each game the player plays as a replay: from the frame its gameplay
// scene takes over to the frame its score is submitted. The app's frames report through
// afterDraw; input arrives through the router's recorder.
#pragma once

#include <functional>
#include <optional>

#include "host/replay/Replay.h"

class HelloWorld;

namespace zen {
class InputRouter;
}

namespace host::replay {

class ReplayRecorder {
public:
    /// Hooks into the game's build and the score submission; `finished` gets every finished game.
    explicit ReplayRecorder(std::function<void(const Replay&)> finished);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// Starts taking the router's input (once the view exists; again is harmless).
    void attach(zen::InputRouter& router);
    /// Stops taking it: before the view (and its router) goes at shutdown.
    void detach();
    /// After every frame: the frame's time step, a new game taking over, a game that ended.
    void afterDraw(float dt);
    /// Whether demo video ads are on (a replay says so; its playback has them on too).
    void setDemoAds(bool on) { demoAds_ = on; }

private:
    void onInput(const zen::InputRecord& input);
    void onBuild();
    void onScore(int leaderboard, int score);

    std::function<void(const Replay&)> finished_;
    zen::InputRouter* router_ = nullptr;  ///< the view's, while attached
    const HelloWorld* game_ = nullptr;    ///< the gameplay layer being recorded (compared, never used)
    std::optional<Replay> current_;
    std::vector<Replay::Event> pending_;  ///< input of the frame being prepared
    int pendingRewards_ = 0;              ///< ad rewards that reached the game in this frame
    std::optional<int64_t> submitted_;
    bool built_ = false;
    bool demoAds_ = false;
};

}  // namespace host::replay
