// ReplayCheck — headless playback of a replay through the whole app (launch, scene, frames).
#include "host/replay/ReplayCheck.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Classes/GameApp.h"
#include "Classes/GameBuildHook.h"
#include "Classes/PluginServices.h"
#include "Classes/StoredKeys.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/EngineState.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/MessageBoxOverlay.h"
#include "host/HostMethods.h"
#include "host/plugins/DesktopPlugins.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace host::replay {

namespace {

// A temporary data folder that goes with the check.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of a
        // std::string. If it fails, path_ stays empty and check() refuses before starting the
        // game.
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvane-check-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports a folder that cannot be removed through ec instead of
        // throwing a filesystem error out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The stored choices the game reads at its build, as the replay's game had them. No daily or
// first-launch grant runs (either would change the stock or show a box).
void storeChoices(const Replay& r) {
    Keys::FirstLaunch.set(1);
    Keys::LastYear.set(9999);
    Keys::LastDay.set(0);
    Keys::SelectedBoard.set(r.board);
    Keys::SelectedBall.set(r.ball);
    Keys::Board.set(r.board, 1);
    Keys::Ball.set(r.ball, 1);
    Keys::TotalEarnedMagnets.set(r.magnets);
    Keys::TotalEarnedTezz.set(r.tezz);
    Keys::TotalEarnedRevivals.set(r.revivals);
    Keys::TotalEarnedCoins.set(r.coins);
    // The recorder stores tutorial as FirstGame == 0, so this is the inverse: a replay with
    // tutorial set writes 0, one without it writes 1. Changing one side means changing the other.
    Keys::FirstGame.set(r.tutorial ? 0 : 1);
    Keys::Music.set(r.music);
    Keys::BallSound.set(r.ballSound);
}

// Takes the result by value and keeps what is already filled in, so a refusal late in check()
// still carries the board, the frames played and the score reached.
CheckResult refuse(CheckResult result, std::string reason) {
    result.accepted = false;
    result.reason = std::move(reason);
    return result;
}

// Plays every frame; returns the frame in which the score was submitted (0: never).
uint32_t playFrames(zen::Application& app, const Replay& replay, std::optional<int64_t>& submitted) {
    zen::InputRouter* router = zen::Director::getInstance()->getOpenGLView()->getInputRouter();
    // Two cursors walk the events and the rewards once, side by side with the frames. Both lists
    // must be in ascending frame order, as the recorder appends them, because a cursor moves on
    // only while its entry carries the current frame.
    size_t next = 0, nextReward = 0;
    // Frames count from 1, as in the recorder, so the time step of frame 1 is dts[0]. The recorder
    // attaches no events to the frame in which the game takes over, so its events start at frame
    // 2.
    for (uint32_t frame = 1; frame <= replay.dts.size(); ++frame) {
        for (; next < replay.events.size() && replay.events[next].frame == frame; ++next)
            if (router) router->play(replay.events[next].input);
        // A reward reached the game through the main-thread queue in this frame: it does again.
        for (; nextReward < replay.rewardFrames.size() && replay.rewardFrames[nextReward] == frame; ++nextReward)
            zen::runOnMainThread(
                [] { PluginServices::vungle().notifyAdReward(PluginServices::VungleService::kRewardPlacement, 1); });
        // Events and rewards are handed over before the step they belong to. The recorder likewise
        // gives a frame the input that arrived before its afterDraw call.
        app.stepFrame(replay.dts[frame - 1]);
        // The first frame is the one the game took over in: input held from before comes back now.
        if (frame == 1 && router) router->restoreHeldInput(replay.held);
        // The score listener set up in check() fills this during stepFrame. Playback stops at
        // once, and the caller compares the returned frame with the length of the replay.
        if (submitted) return frame;
    }
    return 0;
}

}  // namespace

CheckResult check(const Replay& replay, const CheckOptions& options) {
    CheckResult result;
    result.board = replay.board;
    result.ball = replay.ball;
    result.seconds = replay.seconds();
    // Checked before anything is set up: the playback repeats a game only if the same code runs
    // it, so the score of a replay from another build could not be compared.
    if (replay.build != currentBuild())
        return refuse(
            result, "the replay comes from another build (" + replay.build + "); this server checks " + currentBuild());
    // Declared before the app, so it is destroyed after it: the folder is still there while the
    // game shuts down and is removed at the end of check().
    TempFolder data;
    if (data.path().empty()) return refuse(result, "no temporary folder for the check");

    zen::resetEngineState();
    registerHostMethods();
    installPlugins(replay.demoAds, true);
    zen::installMessageBoxOverlay();
    GameApp::selectStartScene("game");
    std::optional<int64_t> submitted;
    bool built = false;
    Game::setBuildHook([&] {
        // Only the first build seeds the generator. The recorder also takes the state at the first
        // build alone, and seeding again at a later one would rewind the random sequence in the
        // middle of the playback.
        if (built) return;
        built = true;
        unsigned short state[3] = {replay.randomState[0], replay.randomState[1], replay.randomState[2]};
        // Puts the generator of the drand48 family into the 48-bit state the recorder read at this
        // same hook, so the draws that follow repeat those of the recorded game.
        seed48(state);
    });
    setScoreListener([&](int leaderboard, int score) {
        // Keeps the first score for leaderboard 0 and ignores later ones and other leaderboards.
        // It writes to a local variable, so the listener has to be removed before check() returns.
        if (leaderboard == 0 && !submitted) submitted = score;
    });

    GameApp app;
    zen::AppOptions o;
    o.view.backend = "offscreen";
    o.view.frameWidth = replay.frameWidth;
    o.view.frameHeight = replay.frameHeight;
    o.dataDir = data.path();
    o.assetDir = options.assetDir;
    o.render = false;
    o.recordAudio = true;
    zen::Application::Hooks hooks;
    // The choices are written from a hook because the data folder they belong to is handed to the
    // app only with boot(). Written here, they would come before the app knows that folder.
    hooks.beforeLaunch = [&] { storeChoices(replay); };
    app.setHooks(hooks);
    uint32_t endFrame = 0;
    const bool booted = app.boot(o);
    if (booted) {
        // Boxes up when the game took over (the launch's daily box): up again, as the launch left them.
        for (const Replay::Box& box : replay.boxes) zen::showMessageBox(box.text, box.title);
        endFrame = playFrames(app, replay, submitted);
    }
    // Runs whether or not the boot succeeded. The hooks and the listener capture locals of this
    // function by reference, so they are cleared here, ahead of every return below.
    app.shutdown();
    app.setHooks({});
    Game::setBuildHook(nullptr);
    setScoreListener(nullptr);
    GameApp::selectStartScene("default");
    zen::uninstallMessageBoxOverlay();

    if (!booted) return refuse(result, "the game did not start for the check");
    // An endFrame of 0 means that no frame ended with a submitted score, so playFrames went
    // through all the time steps.
    result.frames = endFrame ? endFrame : static_cast<uint32_t>(replay.dts.size());
    if (!submitted) return refuse(result, "the replay ends before its game is over");
    result.reachedScore = *submitted;
    // The score has to come in the very last frame. With 500 time steps and a submission in frame
    // 480, the replay is refused even if the score is the claimed one.
    if (endFrame != replay.dts.size())
        return refuse(result, "the game is over at frame " + std::to_string(endFrame) + ", not at the replay's end (" +
                                  std::to_string(replay.dts.size()) + ")");
    if (*submitted != replay.claimedScore)
        return refuse(result, "the replay reaches " + std::to_string(*submitted) + ", not the claimed " +
                                  std::to_string(replay.claimedScore));
    result.accepted = true;
    return result;
}

CheckResult checkBytes(const std::string& bytes, const CheckOptions& options) {
    Replay replay;
    std::string error;
    if (!decode(bytes, replay, error)) {
        // A replay that cannot be decoded never starts the game, so the other fields keep their
        // defaults: not accepted and a score of -1.
        CheckResult r;
        r.reason = "malformed replay: " + error;
        return r;
    }
    return check(replay, options);
}

std::string toJson(const CheckResult& r, const std::string& build) {
    rapidjson::StringBuffer buffer;
    // The plain Writer adds no line breaks and escapes those inside strings, which keeps the
    // answer on one line whatever the reason contains.
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("verdict");
    w.String(r.accepted ? "accepted" : "refused");
    if (!r.accepted) {
        w.Key("reason");
        w.String(r.reason.c_str());
    }
    w.Key("score");
    w.Int64(r.reachedScore);
    w.Key("board");
    w.Int(r.board);
    w.Key("ball");
    w.Int(r.ball);
    w.Key("frames");
    w.Uint(r.frames);
    w.Key("seconds");
    w.Double(r.seconds);
    w.Key("build");
    w.String(build.c_str());
    w.EndObject();
    return buffer.GetString();
}

}  // namespace host::replay
