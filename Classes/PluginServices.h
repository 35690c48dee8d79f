// PluginServices — the module side of the three plug-in services: social sharing (Facebook),
// rewarded video (Vungle) and the app-rating prompt.
//
// Scenes talk to a service; the host installs a backend that does the real work (a phone SDK, or the
// desktop stand-ins in host/plugins). Backends report events through the service's notify*
// operations, from any thread: an event raised off the main thread is queued to the main thread and
// reaches the listener registered at that moment. Listeners are never owned (except an adopted
// rating listener). Without a backend a service still answers: nothing cached, sharing failed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "PluginListeners.h"

namespace PluginServices {

// --- backends (implemented by the host) ------------------------------------------------------

class FacebookBackend {
public:
    virtual ~FacebookBackend() = default;
    virtual void init() {}
    /// Opens the invite dialog.
    virtual void inviteFriends(const std::string& appLink, const std::string& previewImageLink) = 0;
    /// Opens the photo-share dialog for a picture file.
    virtual void sharePhoto(const std::string& photoPath, const std::string& title, const std::string& text) = 0;
};

class VungleBackend {
public:
    virtual ~VungleBackend() = default;
    virtual void init() {}
    virtual bool isAdCached(const std::string& placement) = 0;
    /// Shows the placement's video; events follow through VungleService::notify*.
    virtual void playAd(const std::string& placement) = 0;
};

class RatingBackend {
public:
    virtual ~RatingBackend() = default;
    virtual void init() {}
    /// Asks to show the prompt (`force` ignores the service's own conditions).
    virtual void show(bool force) = 0;
    /// Reports a significant event; `canPrompt` lets the service prompt right away.
    virtual void significantEvent(bool canPrompt) = 0;
};

// --- services -------------------------------------------------------------------------------

class FacebookService {
public:
    void init();
    bool isInitialized() const { return initialized_; }
    void setListener(FacebookListener* listener) { listener_ = listener; }
    void removeListener() { listener_ = nullptr; }
    FacebookListener* getListener() const { return listener_; }
    void inviteFriends(const std::string& appLink, const std::string& previewImageLink);
    /// Shares a picture file; a missing file reports a share failure.
    void sharePhoto(const std::string& photoPath, const std::string& title, const std::string& text);
    void setBackend(std::unique_ptr<FacebookBackend> backend) { backend_ = std::move(backend); }
    FacebookBackend* getBackend() const { return backend_.get(); }

    /// A share that could not be posted but whose picture was kept (a desktop) says so in its
    /// failure message: this one; keptPicturePath reads the place back ("" for any other message).
    static std::string keptPictureMessage(const std::string& path);
    static std::string keptPicturePath(const std::string& message);
    /// What a player reads about a failed share.
    static std::string shareFailureText(const std::string& message);

    // Events (any thread). Each is written to the debug log with the "##FB" prefix.
    void notifyLogin(bool success, const std::string& message);
    void notifySharedSuccess(const std::string& message);
    void notifySharedFailed(const std::string& message);
    void notifySharedCancel();
    void notifyPermission(bool granted, const std::string& message);
    void notifyInviteSuccess(const std::string& message);
    void notifyInviteFailed(const std::string& message);
    void notifyInviteCancel();

private:
    void deliver(std::function<void(FacebookListener*)> event);
    std::unique_ptr<FacebookBackend> backend_;
    FacebookListener* listener_ = nullptr;
    bool initialized_ = false;
};

class VungleService {
public:
    /// Placement of the rewarded video.
    static constexpr const char* kRewardPlacement = "reward";

    void init();
    bool isInitialized() const { return initialized_; }
    void setListener(VungleListener* listener) { listener_ = listener; }
    void removeListener() { listener_ = nullptr; }
    VungleListener* getListener() const { return listener_; }
    /// True when a video of the placement is ready to show.
    bool isCacheAvailable(const std::string& placement = kRewardPlacement);
    /// Shows the placement's video. Without a ready video the listener hears an unfinished view.
    void playAd(const std::string& placement = kRewardPlacement);
    void setBackend(std::unique_ptr<VungleBackend> backend);
    VungleBackend* getBackend() const { return backend_.get(); }

    // Events (any thread; the reward typically arrives off the main thread).
    void notifyAdStarted();
    void notifyAdFinished();
    void notifyAdViewed(bool completed);
    void notifyAdReward(const std::string& name, int amount);
    void notifyCacheAvailable(bool available);
    /// Runs on the main thread as each reward reaches the game, before its listener hears it (a
    /// replay notes the frame, since a reward comes from another thread at no fixed frame).
    void setRewardObserver(std::function<void()> observer) { rewardObserver_ = std::move(observer); }

private:
    void deliver(std::function<void(VungleListener*)> event);
    std::function<void()> rewardObserver_;
    std::unique_ptr<VungleBackend> backend_;
    VungleListener* listener_ = nullptr;
    bool initialized_ = false;
};

class RatingService {
public:
    void init();
    bool isInitialized() const { return initialized_; }
    /// A listener the caller keeps alive.
    void setListener(RatingPromptListener* listener);
    /// A listener the service keeps (and deletes when replaced).
    void setListener(std::unique_ptr<RatingPromptListener> listener);
    void removeListener();
    RatingPromptListener* getListener() const { return listener_; }
    void show(bool force);
    void significantEvent(bool canPrompt);
    void setBackend(std::unique_ptr<RatingBackend> backend) { backend_ = std::move(backend); }
    RatingBackend* getBackend() const { return backend_.get(); }

    // Events (any thread); each is logged.
    void notifyShown();
    void notifyAccepted();
    void notifyDeclined();
    void notifyLater();

private:
    void deliver(const char* what, std::function<void(RatingPromptListener*)> event);
    std::unique_ptr<RatingBackend> backend_;
    std::unique_ptr<RatingPromptListener> owned_;
    RatingPromptListener* listener_ = nullptr;
    bool initialized_ = false;
};

FacebookService& facebook();
VungleService& vungle();
RatingService& rating();

/// The app comes back to the foreground / goes to the background (logged; backends may react).
void appBecameActive();
void appWillResignActive();

/// The thread whose events run at once; others are queued to it. Defaults to the thread that first
/// touched a service; the launch sets it explicitly.
void setMainThread(std::thread::id id);
bool onMainThread();

/// Drops every backend and listener (test isolation, shutdown).
void resetAll();

}  // namespace PluginServices
