// MenuScene — the main menu: play, the ball, board and power-up shops, settings, the two sound
// toggles and invite. The back key asks whether to leave the game.
#pragma once

#include "PluginListeners.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Scene.h"

namespace zen {
class Ref;
}

class MenuScene : public zen::Layer, public FacebookListener, public VungleListener {
public:
    /// A new scene holding one new MenuScene.
    static zen::Scene* createScene();
    static MenuScene* create();
    ~MenuScene() override;

    bool init() override;
    /// Social, rating and video services listen to the menu; the back key too.
    void connectServices();
    void addBackgroundAndTitle();
    /// The top row, Play, Invite and the bottom row with their effects and captions.
    void addLeaderboardButton();
    void addButtons();

    /// Link the invite shares, and the picture its preview shows.
    static constexpr const char* kAppLink = "https://zorvane.org/app";
    static constexpr const char* kInvitePreviewLink = "https://zorvane.org/invite-preview";

    virtual void toggleMusicOption(zen::Ref* sender);
    virtual void toggleBallSoundOption(zen::Ref* sender);
    virtual void play(zen::Ref* sender);
    virtual void onInventoryPressed();
    virtual void onBallPressed();
    virtual void onBoardPressed();
    virtual void onAboutPressed();
    // social-sharing events
    void onFacebookLogin(bool success, const std::string& message) override;
    void onFacebookSharedSuccess(const std::string& message) override;
    void onFacebookSharedFailed(const std::string& message) override;
    void onFacebookSharedCancel() override;
    void onFacebookRequest(bool success, const std::string& message) override;
    void onFacebookPermission(bool granted, const std::string& message) override;
    void onFacebookFriends(bool success, const std::string& message) override;
    void onFacebookAPI(const std::string& tag, const std::string& json) override;
    void onFacebookInviteSuccess(const std::string& message) override;
    void onFacebookInviteFailed(const std::string& message) override;
    void onFacebookInviteCancel() override;
    // video-ad events
    void onVungleCacheAvailable(bool available) override;
    void onVungleAdStarted() override;
    void onVungleAdFinished() override;
    void onVungleAdViewed(bool completed) override;
    void onVungleAdReward(const std::string& name, int amount) override;
    /// Removes one exit alert (back pressed twice opens two; each "No" closes one).
    virtual void hideAlertView();
    /// Back key (code 6): opens the exit alert. Every other key is ignored.
    virtual void onKeyReleased(zen::KeyCode code);

    void onInviteFriends(zen::Ref* sender);
    /// "Yes" on the exit alert: quits the app.
    void menuCloseCallback(zen::Ref* sender);

    /// The exit alert is open (a child named "alert").
    bool alertOpen() const;

private:
    /// Leaves the menu for `next` after the shared steps of every economy and settings button.
    void leaveFor(zen::Scene* (*next)());
};
