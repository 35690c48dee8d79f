// DesktopPlugins — desktop stand-ins for the plug-in services: social sharing keeps the shared picture
// and reports that the Facebook app is missing; rewarded video has nothing cached unless demo ads are
// on (then a 3-second overlay "plays" and the reward arrives from another thread, as on a phone);
// the rating prompt only logs.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/PluginServices.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace host {

/// Installs the three desktop backends into the module's services. With `rewardsReplayed` a demo
/// ad pays no reward itself: a replay's playback hands it over in the frame it arrived in.
void installPlugins(bool demoAds, bool rewardsReplayed = false);

class DesktopFacebook : public PluginServices::FacebookBackend {
public:
    void init() override;
    void inviteFriends(const std::string& appLink, const std::string& previewImageLink) override;
    /// Copies the picture to <data dir>/shared/ and reports the share as failed.
    void sharePhoto(const std::string& photoPath, const std::string& title, const std::string& text) override;
    /// Where the last shared picture was kept (empty when none).
    const std::string& lastKeptPhoto() const { return lastKept_; }
    /// How many shared pictures stay in the data folder's "shared" folder (the newest).
    static constexpr size_t kKeptPictures = 10;

private:
    std::string lastKept_;
};

class DesktopVungle : public PluginServices::VungleBackend {
public:
    /// Seconds a demo ad "plays".
    static constexpr float kDemoSeconds = 3.0f;
    /// Name of the overlay layer added to the running scene while a demo ad plays.
    static constexpr const char* kOverlayName = "demoAd";

    explicit DesktopVungle(bool demoAds, bool rewardsReplayed = false)
        : demo_(demoAds), rewardsReplayed_(rewardsReplayed) {}
    ~DesktopVungle() override;
    void init() override;
    bool isAdCached(const std::string& placement) override;
    void playAd(const std::string& placement) override;
    bool isPlaying() const { return playing_; }
    /// Ends the demo ad now (the overlay's timer calls it): viewed and finished events on the main
    /// thread, the reward from a worker thread.
    void finishDemoAd();
    /// Waits for reward threads (tests, shutdown).
    void joinRewardThreads();

private:
    /// An overlay whose scene went away takes its ad with it: the ad counts as not watched.
    void dropInterruptedAd();
    bool demo_ = false;
    bool rewardsReplayed_ = false;
    bool playing_ = false;
    zen::RefPtr<zen::Node> overlay_;
    std::vector<std::thread> rewardThreads_;
};

class DesktopRating : public PluginServices::RatingBackend {
public:
    void init() override;
    void show(bool force) override;
    void significantEvent(bool canPrompt) override;
};

}  // namespace host
