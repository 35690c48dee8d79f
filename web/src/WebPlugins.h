// WebPlugins — the plug-in services in the browser: sharing offers the picture through the
// browser's share sheet where it has one, else as a download; rewarded video is the desktop's demo
// stand-in (an ad only with --demo-ads); the rating prompt only logs.
#pragma once

#include <string>

#include "Classes/PluginServices.h"

namespace web {

/// Installs the browser's backends into the module's services.
void installPlugins(bool demoAds);

class WebFacebook : public PluginServices::FacebookBackend {
public:
    void inviteFriends(const std::string& appLink, const std::string& previewImageLink) override;
    /// Hands the picture's bytes to the page, which shares or downloads it; reported as shared.
    void sharePhoto(const std::string& photoPath, const std::string& title, const std::string& text) override;
};

class WebRating : public PluginServices::RatingBackend {
public:
    void show(bool force) override;
    void significantEvent(bool canPrompt) override;
};

}  // namespace web
