// Listener interfaces of the plug-in services (social sharing, rewarded video, rating prompt).
// Scenes implement them to hear service events; every event arrives on the main thread.
#pragma once

#include <string>

/// Social-sharing events (login, share, permissions, friends, invites, API calls).
class FacebookListener {
public:
    virtual ~FacebookListener() = default;
    virtual void onFacebookLogin(bool /*success*/, const std::string& /*message*/) {}
    virtual void onFacebookSharedSuccess(const std::string& /*message*/) {}
    virtual void onFacebookSharedFailed(const std::string& /*message*/) {}
    virtual void onFacebookSharedCancel() {}
    virtual void onFacebookPermission(bool /*granted*/, const std::string& /*message*/) {}
    virtual void onFacebookFriends(bool /*success*/, const std::string& /*message*/) {}
    virtual void onFacebookInviteSuccess(const std::string& /*message*/) {}
    virtual void onFacebookInviteFailed(const std::string& /*message*/) {}
    virtual void onFacebookInviteCancel() {}
    virtual void onFacebookAPI(const std::string& /*tag*/, const std::string& /*json*/) {}
    virtual void onFacebookRequest(bool /*success*/, const std::string& /*message*/) {}
};

/// Rewarded-video events.
class VungleListener {
public:
    virtual ~VungleListener() = default;
    virtual void onVungleAdStarted() {}
    virtual void onVungleAdFinished() {}
    virtual void onVungleAdViewed(bool /*completed*/) {}
    virtual void onVungleAdReward(const std::string& /*name*/, int /*amount*/) {}
    virtual void onVungleCacheAvailable(bool /*available*/) {}
};

/// Rating-prompt events (logged by the game).
class RatingPromptListener {
public:
    virtual ~RatingPromptListener() = default;
    virtual void onRatingShown() {}
    virtual void onRatingAccepted() {}
    virtual void onRatingDeclined() {}
    virtual void onRatingLater() {}
};
