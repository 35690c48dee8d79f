// PluginServices — listener bookkeeping, event delivery to the main thread, and the answers a
// service gives when no backend is installed.
#include "PluginServices.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/storage/FileUtils.h"

namespace PluginServices {

namespace {
// Passes the game's requests to the installed backends and carries their events back to the
// registered listeners. A notify method wraps its event in a function and sends it through deliver
// or onMain, which runs it at once on the main thread or queues it from another. The listener is
// looked up when the event runs, not when it is raised. Without a backend, shares and invites
// report failure, a video reports an unfinished view, and the rating prompt only logs.
constexpr const char* kTag = "Plugin";

std::atomic<std::thread::id>& mainThreadId() {
    // Initialised once, by whichever thread calls first; that thread counts as the main one until
    // setMainThread says otherwise.
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

/// Runs `fn` now on the main thread, or queues it there from any other thread.
void onMain(std::function<void()> fn) {
    if (onMainThread())
        fn();
    else
        zen::runOnMainThread(std::move(fn));
}

}  // namespace

void setMainThread(std::thread::id id) {
    mainThreadId().store(id);
}
bool onMainThread() {
    return mainThreadId().load() == std::this_thread::get_id();
}

FacebookService& facebook() {
    static FacebookService service;
    // Called for its side effect: the first use of a service records the current thread. Later
    // calls change nothing, so an id set by setMainThread stays.
    mainThreadId();
    return service;
}

VungleService& vungle() {
    static VungleService service;
    mainThreadId();
    return service;
}

RatingService& rating() {
    static RatingService service;
    mainThreadId();
    return service;
}

void appBecameActive() {
    ZLOG_DEBUG(kTag, "app became active");
}
void appWillResignActive() {
    ZLOG_DEBUG(kTag, "app will resign active");
}

void resetAll() {
    // Assigning a fresh service also clears its initialized flag, and for Vungle the reward
    // observer. The static object itself stays in place, so an event still queued finds a valid
    // service with no listener.
    facebook() = FacebookService();
    vungle() = VungleService();
    rating() = RatingService();
}

// --- Facebook -------------------------------------------------------------------------------

void FacebookService::init() {
    initialized_ = true;
    ZLOG_DEBUG(kTag, "##FB init");
    // setBackend does not call init on a backend, so one installed after this point is not
    // initialised here. The same order holds for the other two services.
    if (backend_) backend_->init();
}

void FacebookService::deliver(std::function<void(FacebookListener*)> event) {
    // The event may run later from the queue. The object behind facebook() is a static, so this
    // outlives the wait, and the null check drops the event if the listener was removed meanwhile.
    onMain([this, event = std::move(event)] {
        if (listener_) event(listener_);
    });
}

void FacebookService::inviteFriends(const std::string& appLink, const std::string& previewImageLink) {
    ZLOG_DEBUG(kTag, "##FB invite friends: %s (%s)", appLink.c_str(), previewImageLink.c_str());
    if (!backend_) {
        notifyInviteFailed("Facebook is not available");
        return;
    }
    backend_->inviteFriends(appLink, previewImageLink);
}

void FacebookService::sharePhoto(const std::string& photoPath, const std::string& title, const std::string& text) {
    ZLOG_DEBUG(kTag, "##FB share photo %s: %s / %s", photoPath.c_str(), title.c_str(), text.c_str());
    // Checked before the backend, so a missing picture is reported as such even when no backend is
    // installed.
    if (photoPath.empty() || !zen::FileUtils::instance().isFileExist(photoPath)) {
        notifySharedFailed("The picture to share does not exist: " + photoPath);
        return;
    }
    if (!backend_) {
        notifySharedFailed("Facebook is not available");
        return;
    }
    backend_->sharePhoto(photoPath, title, text);
}

namespace {
// Shared by keptPictureMessage, which writes it, and keptPicturePath, which recognises it, so both
// must keep using this one text.
constexpr const char* kKeptPrefix = "The Facebook app is not installed; the picture was kept at ";
}  // namespace

std::string FacebookService::keptPictureMessage(const std::string& path) {
    return kKeptPrefix + path;
}

std::string FacebookService::keptPicturePath(const std::string& message) {
    const std::string prefix = kKeptPrefix;
    // A message shorter than the prefix simply compares unequal. The prefix followed by
    // "/pics/a.png" gives "/pics/a.png", while the prefix alone gives "", the same answer as for
    // an unrelated message.
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : std::string();
}

std::string FacebookService::shareFailureText(const std::string& message) {
    const std::string kept = keptPicturePath(message);
    if (!kept.empty()) return "The picture was saved to " + kept;
    return "Please install facebook app on your device if it is not already installed and try again.";
}

void FacebookService::notifyLogin(bool success, const std::string& message) {
    deliver([success, message](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB login %s: %s", success ? "succeeded" : "failed", message.c_str());
        l->onFacebookLogin(success, message);
    });
}

void FacebookService::notifySharedSuccess(const std::string& message) {
    deliver([message](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB shared: %s", message.c_str());
        l->onFacebookSharedSuccess(message);
    });
}

void FacebookService::notifySharedFailed(const std::string& message) {
    deliver([message](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB share failed: %s", message.c_str());
        l->onFacebookSharedFailed(message);
    });
}

void FacebookService::notifySharedCancel() {
    deliver([](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB share cancelled");
        l->onFacebookSharedCancel();
    });
}

void FacebookService::notifyPermission(bool granted, const std::string& message) {
    deliver([granted, message](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB permission %s: %s", granted ? "granted" : "refused", message.c_str());
        l->onFacebookPermission(granted, message);
    });
}

void FacebookService::notifyInviteSuccess(const std::string& message) {
    deliver([message](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB invite sent: %s", message.c_str());
        l->onFacebookInviteSuccess(message);
    });
}

void FacebookService::notifyInviteFailed(const std::string& message) {
    deliver([message](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB invite failed: %s", message.c_str());
        l->onFacebookInviteFailed(message);
    });
}

void FacebookService::notifyInviteCancel() {
    deliver([](FacebookListener* l) {
        ZLOG_DEBUG(kTag, "##FB invite cancelled");
        l->onFacebookInviteCancel();
    });
}

// --- Vungle ---------------------------------------------------------------------------------

void VungleService::init() {
    initialized_ = true;
    ZLOG_DEBUG(kTag, "video ads: init");
    if (backend_) backend_->init();
}

void VungleService::setBackend(std::unique_ptr<VungleBackend> backend) {
    backend_ = std::move(backend);
}

void VungleService::deliver(std::function<void(VungleListener*)> event) {
    onMain([this, event = std::move(event)] {
        if (listener_) event(listener_);
    });
}

bool VungleService::isCacheAvailable(const std::string& placement) {
    // Without a backend this is false, which is what lets playAd use backend_ unchecked after its
    // early return.
    return backend_ && backend_->isAdCached(placement);
}

void VungleService::playAd(const std::string& placement) {
    if (!isCacheAvailable(placement)) {
        // Nothing to show: say so at once so a waiting screen can move on.
        ZLOG_INFO(kTag, "video ads: no video ready for placement '%s'", placement.c_str());
        // On the main thread both events reach the listener before playAd returns, so a listener
        // must be ready to hear them from inside its own call.
        notifyAdViewed(false);
        notifyAdFinished();
        return;
    }
    ZLOG_DEBUG(kTag, "video ads: play '%s'", placement.c_str());
    backend_->playAd(placement);
}

void VungleService::notifyAdStarted() {
    deliver([](VungleListener* l) { l->onVungleAdStarted(); });
}

void VungleService::notifyAdFinished() {
    deliver([](VungleListener* l) { l->onVungleAdFinished(); });
}

void VungleService::notifyAdViewed(bool completed) {
    deliver([completed](VungleListener* l) { l->onVungleAdViewed(completed); });
}

void VungleService::notifyAdReward(const std::string& name, int amount) {
    // Uses onMain rather than deliver because the observer has to run even when no listener is
    // registered.
    onMain([this, name, amount] {
        if (rewardObserver_) rewardObserver_();
        if (listener_) listener_->onVungleAdReward(name, amount);
    });
}

void VungleService::notifyCacheAvailable(bool available) {
    deliver([available](VungleListener* l) { l->onVungleCacheAvailable(available); });
}

// --- rating prompt --------------------------------------------------------------------------

void RatingService::init() {
    initialized_ = true;
    ZLOG_DEBUG(kTag, "rating prompt: init");
    if (backend_) backend_->init();
}

void RatingService::setListener(RatingPromptListener* listener) {
    // Registering the owned listener again through its plain pointer must not delete it, or
    // listener_ would point at a destroyed object. Any other pointer, null included, frees the
    // owned one.
    if (owned_.get() != listener) owned_.reset();
    listener_ = listener;
}

void RatingService::setListener(std::unique_ptr<RatingPromptListener> listener) {
    // Taking the new listener deletes the previous owned one, so listener_ must be set again right
    // after. A null argument leaves no listener.
    owned_ = std::move(listener);
    listener_ = owned_.get();
}

void RatingService::removeListener() {
    owned_.reset();
    listener_ = nullptr;
}

void RatingService::show(bool force) {
    ZLOG_DEBUG(kTag, "rating prompt: show (force %d)", force ? 1 : 0);
    // Without a backend the request ends here, and unlike playAd it sends the listener no event.
    if (backend_) backend_->show(force);
}

void RatingService::significantEvent(bool canPrompt) {
    ZLOG_DEBUG(kTag, "rating prompt: significant event (can prompt %d)", canPrompt ? 1 : 0);
    if (backend_) backend_->significantEvent(canPrompt);
}

void RatingService::deliver(const char* what, std::function<void(RatingPromptListener*)> event) {
    // Only the pointer what is captured, so it must outlive a queued event; the notify methods
    // below pass string literals, which do.
    onMain([this, what, event = std::move(event)] {
        // Logged before the listener check, so a rating event shows in the log even when nobody
        // listens.
        ZLOG_INFO(kTag, "rating prompt: %s", what);
        if (listener_) event(listener_);
    });
}

void RatingService::notifyShown() {
    deliver("shown", [](RatingPromptListener* l) { l->onRatingShown(); });
}
void RatingService::notifyAccepted() {
    deliver("accepted", [](RatingPromptListener* l) { l->onRatingAccepted(); });
}
void RatingService::notifyDeclined() {
    deliver("declined", [](RatingPromptListener* l) { l->onRatingDeclined(); });
}
void RatingService::notifyLater() {
    deliver("remind later", [](RatingPromptListener* l) { l->onRatingLater(); });
}

}  // namespace PluginServices
