// ReplayRecorder — one replay per game, taken from the same calls the game sees.
#include "host/replay/ReplayRecorder.h"

#include <cstdlib>

#include "Classes/GameBuildHook.h"
#include "Classes/HelloWorldScene.h"
#include "Classes/PluginServices.h"
#include "Classes/StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBoxOverlay.h"
#include "host/HostMethods.h"

namespace host::replay {

namespace {
// Looks only at the direct children of the running scene, so a gameplay layer nested deeper would
// not be found. Null means that no game is on screen.
const HelloWorld* runningGame() {
    zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (zen::Node* child : scene->getChildren())
        if (auto* game = dynamic_cast<const HelloWorld*>(child)) return game;
    return nullptr;
}

// The 48-bit state of the C library's generator, left as it was.
std::array<uint16_t, 3> randomState() {
    // seed48 hands out the old state only by replacing it, so a dummy state goes in first and the
    // old one is put back afterwards. The returned pointer refers to the library's own buffer,
    // which the second seed48 call overwrites, hence the copy into saved.
    unsigned short probe[3] = {0, 0, 0};
    unsigned short* previous = seed48(probe);
    unsigned short saved[3] = {previous[0], previous[1], previous[2]};
    seed48(saved);
    return {saved[0], saved[1], saved[2]};
}
}  // namespace

// The three callbacks only note what happened: the build fills in the starting state, the score
// and the rewards wait in members. afterDraw then ties them to a frame number.
ReplayRecorder::ReplayRecorder(std::function<void(const Replay&)> finished) : finished_(std::move(finished)) {
    Game::setBuildHook([this] { onBuild(); });
    setScoreListener([this](int leaderboard, int score) { onScore(leaderboard, score); });
    PluginServices::vungle().setRewardObserver([this] { ++pendingRewards_; });
}

ReplayRecorder::~ReplayRecorder() {
    // The callbacks hold this object's address, so they must be gone before it is.
    Game::setBuildHook(nullptr);
    setScoreListener(nullptr);
    PluginServices::vungle().setRewardObserver(nullptr);
    detach();
}

void ReplayRecorder::detach() {
    if (router_) router_->setRecorder(nullptr);
    router_ = nullptr;
}

void ReplayRecorder::attach(zen::InputRouter& router) {
    // Attaching the same router again changes nothing. A different one replaces it, and the old
    // router first loses its callback so that input is not taken from both.
    if (router_ == &router) return;
    if (router_) router_->setRecorder(nullptr);
    router_ = &router;
    router.setRecorder([this](const zen::InputRecord& input) { onInput(input); });
}

void ReplayRecorder::onInput(const zen::InputRecord& input) {
    // The 0 is a placeholder. afterDraw writes the real number once the frame this input belongs
    // to is complete.
    pending_.push_back({0, input});
}

void ReplayRecorder::onBuild() {
    // Takes only the first build after afterDraw has started a recording. A later build must not
    // replace the starting state, since the playback seeds its generator only once.
    if (!current_ || built_) return;
    built_ = true;
    Replay& r = *current_;
    r.randomState = randomState();
    r.board = static_cast<uint8_t>(Keys::SelectedBoard.get());
    r.ball = static_cast<uint8_t>(Keys::SelectedBall.get());
    r.magnets = Keys::TotalEarnedMagnets.get();
    r.tezz = Keys::TotalEarnedTezz.get();
    r.revivals = Keys::TotalEarnedRevivals.get();
    r.coins = Keys::TotalEarnedCoins.get();
    r.tutorial = Keys::FirstGame.get() == 0;
    r.music = Keys::Music.isOn();
    r.ballSound = Keys::BallSound.isOn();
}

void ReplayRecorder::onScore(int leaderboard, int score) {
    if (current_ && built_ && leaderboard == 0) submitted_ = score;
}

void ReplayRecorder::afterDraw(float dt) {
    const HelloWorld* game = runningGame();
    if (game != game_) {
        // A new game took over in this frame: its first frame; this frame's input went to the
        // scene before it.
        game_ = game;
        // A recording that had not reached its score is dropped here, along with input and rewards
        // that belong to the previous scene.
        current_.reset();
        built_ = false;
        submitted_.reset();
        pending_.clear();
        pendingRewards_ = 0;
        if (!game) return;
        current_.emplace();
        current_->build = currentBuild();
        current_->demoAds = demoAds_;
        if (zen::GLView* view = zen::Director::getInstance()->getOpenGLView()) {
            current_->frameWidth = static_cast<uint16_t>(view->getFrameSize().width);
            current_->frameHeight = static_cast<uint16_t>(view->getFrameSize().height);
        }
        current_->dts.push_back(dt);
        // What the screen before left held or shown: the playback starts from it.
        if (router_) current_->held = router_->heldInput();
        if (const zen::MessageBoxOverlay* overlay = zen::getMessageBoxOverlay())
            for (const zen::MessageBoxRecord& box : overlay->getBoxes())
                if (current_->boxes.size() < kMaxBoxes) current_->boxes.push_back({box.text, box.title});
        return;
    }
    // After a game was handed over or dropped, its layer may stay on screen. Input and rewards are
    // thrown away until another layer takes over, so they cannot pile up.
    if (!current_) {
        pending_.clear();
        pendingRewards_ = 0;
        return;
    }
    Replay& r = *current_;
    r.dts.push_back(dt);
    // The size after the push is the frame number counted from 1: the takeover frame was 1, so the
    // first frame to get here is 2. playFrames counts the same way.
    const uint32_t frame = static_cast<uint32_t>(r.dts.size());
    for (Replay::Event& e : pending_) {
        e.frame = frame;
        r.events.push_back(std::move(e));
    }
    pending_.clear();
    // The counter runs down to zero even when the list is full, so surplus rewards are not carried
    // into the next frame.
    for (; pendingRewards_ > 0; --pendingRewards_)
        if (r.rewardFrames.size() < kMaxRewards) r.rewardFrames.push_back(frame);
    // Tested before the score, so a game that submits in the very frame that reaches a limit is
    // dropped as well.
    if (r.dts.size() >= kMaxFrames || r.events.size() >= kMaxEvents) {
        ZLOG_WARN("replay", "this game is longer than a replay holds; it will not be sent");
        current_.reset();
        return;
    }
    if (!submitted_) return;
    // The submitting frame is already the last entry in dts, which is what check() demands. The
    // callback gets a reference that is valid only during the call, because current_ is emptied
    // right after.
    r.claimedScore = *submitted_;
    if (finished_) finished_(r);
    current_.reset();
    submitted_.reset();
}

}  // namespace host::replay
