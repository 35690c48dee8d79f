// ShareListener — the social-sharing listener of the scenes that share a screen capture (game over,
// equipment): it shows the share results, opens the photo dialog again once a permission the share
// asked for is granted, and writes every event to the debug log with the "##FB" prefix.
#pragma once

#include <string>

#include "PluginListeners.h"

class ShareListener : public FacebookListener {
public:
    explicit ShareListener(const char* logTag) : logTag_(logTag) {}

    void onFacebookLogin(bool success, const std::string& message) override;
    void onFacebookSharedSuccess(const std::string& message) override;
    void onFacebookSharedFailed(const std::string& message) override;
    void onFacebookSharedCancel() override;
    void onFacebookPermission(bool granted, const std::string& message) override;
    void onFacebookFriends(bool success, const std::string& message) override;
    void onFacebookInviteSuccess(const std::string& message) override;
    void onFacebookInviteFailed(const std::string& message) override;
    void onFacebookInviteCancel() override;
    void onFacebookAPI(const std::string& tag, const std::string& json) override;
    void onFacebookRequest(bool success, const std::string& message) override;

protected:
    /// Opens the photo dialog with the last capture (nothing when there is none).
    virtual void reopenPhotoDialog() = 0;

private:
    const char* logTag_;
};
