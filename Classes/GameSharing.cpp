// GameSharing — leaderboard calls over zen::HostBridge.
#include "GameSharing.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"

// Sends scores to the host's leaderboard methods and stores the score fetched when the host calls
// back.
int GameSharing::localPlayerScore = 0;
bool GameSharing::started_ = false;

void GameSharing::start() {
    started_ = true;
    ZLOG_DEBUG("GameSharing", "leaderboard bridge ready");
}

void GameSharing::SubmitScore(int64_t score, int leaderboard) {
    auto& bridge = zen::HostBridge::instance();
    if (!bridge.callBool(kActivityClass, "isGPGSupported", "()Z")) return;
    // Clamping comes before the cast to int: 3000000000 is sent as 2147483647, not as a negative
    // number.
    const int64_t clamped =
        std::clamp<int64_t>(score, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // The submit call carries only the score, so the leaderboard number goes ahead in this call.
    bridge.callVoid(kActivityClass, "openLeaderboard", "(I)V", {leaderboard});
    bridge.callVoid(kActivityClass, "submitScoreToLeaderboard", "(I)V", {static_cast<int>(clamped)});
}

void GameSharing::collectScore() {
    localPlayerScore = zen::HostBridge::instance().callInt(kActivityClass, "collectScore", "()I");
}

extern "C" void callCppCallback() {
    GameSharing::collectScore();
}
