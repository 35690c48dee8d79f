// ShareListener: share results shown, a granted permission reopens the dialog, the rest logged.
#include "ShareListener.h"

#include "PluginServices.h"
#include "engine/base/Log.h"
#include "engine/platform/MessageBox.h"

// Receives the results of the social-sharing calls and writes each to the log under the scene's
// tag. Two share outcomes also open a message box, and a granted permission hands control to
// reopenPhotoDialog, which the deriving scene supplies. The tag is held as a bare pointer, so the
// string given to the constructor has to outlive the listener.
void ShareListener::onFacebookLogin(bool success, const std::string& message) {
    ZLOG_INFO(logTag_, "##FB login %s: %s", success ? "ok" : "failed", message.c_str());
}
void ShareListener::onFacebookSharedSuccess(const std::string& message) {
    ZLOG_INFO(logTag_, "##FB shared: %s", message.c_str());
    zen::showMessageBox("Successfully shared on facebook", "Success");
}
void ShareListener::onFacebookSharedFailed(const std::string& message) {
    ZLOG_INFO(logTag_, "##FB share failed: %s", message.c_str());
    // A failed share may still have kept the picture. The message tells: a non-empty path in it
    // turns the box's title from "Failure" into "Saved", while the text is worked out from the
    // same message.
    const bool kept = !PluginServices::FacebookService::keptPicturePath(message).empty();
    zen::showMessageBox(PluginServices::FacebookService::shareFailureText(message), kept ? "Saved" : "Failure");
}
void ShareListener::onFacebookSharedCancel() {
    // The player cancelled on purpose, so no box is shown.
    ZLOG_INFO(logTag_, "##FB share cancelled");
}
void ShareListener::onFacebookPermission(bool granted, const std::string& message) {
    ZLOG_INFO(logTag_, "##FB permission %s: %s", granted ? "granted" : "refused", message.c_str());
    // A refusal ends with the log line; the dialog stays closed.
    if (granted) reopenPhotoDialog();
}
void ShareListener::onFacebookFriends(bool success, const std::string& message) {
    ZLOG_INFO(logTag_, "##FB friends %s: %s", success ? "ok" : "failed", message.c_str());
}
void ShareListener::onFacebookInviteSuccess(const std::string& message) {
    ZLOG_INFO(logTag_, "##FB invite sent: %s", message.c_str());
}
void ShareListener::onFacebookInviteFailed(const std::string& message) {
    ZLOG_INFO(logTag_, "##FB invite failed: %s", message.c_str());
}
void ShareListener::onFacebookInviteCancel() {
    ZLOG_INFO(logTag_, "##FB invite cancelled");
}
void ShareListener::onFacebookAPI(const std::string& tag, const std::string& json) {
    ZLOG_INFO(logTag_, "##FB api %s: %s", tag.c_str(), json.c_str());
}
void ShareListener::onFacebookRequest(bool success, const std::string& message) {
    ZLOG_INFO(logTag_, "##FB request %s: %s", success ? "ok" : "failed", message.c_str());
}
