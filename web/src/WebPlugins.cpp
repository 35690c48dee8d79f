// WebPlugins — what sharing, rewarded video and the rating prompt do in a browser.
#include "web/src/WebPlugins.h"

#include <emscripten.h>

#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/storage/FileUtils.h"
#include "host/plugins/DesktopPlugins.h"

namespace web {

namespace {

constexpr const char* kTag = "Plugin";

// clang-format off
// The page shares the bytes (copied out of the heap at once) or offers them as a download.
EM_JS(void, pageSharePicture, (const uint8_t* data, int size, const char* title), {
    var bytes = HEAPU8.slice(data, data + size);
    if (Module.zorvanePage) Module.zorvanePage.sharePicture(bytes, UTF8ToString(title));
});
// clang-format on

}  // namespace

void installPlugins(bool demoAds) {
    PluginServices::facebook().setBackend(std::make_unique<WebFacebook>());
    // The desktop's demo ad runs inside the scene and needs nothing of the desktop itself.
    PluginServices::vungle().setBackend(std::make_unique<host::DesktopVungle>(demoAds));
    PluginServices::rating().setBackend(std::make_unique<WebRating>());
}

void WebFacebook::inviteFriends(const std::string& /*appLink*/, const std::string& /*previewImageLink*/) {
    ZLOG_INFO(kTag, "##FB invite friends is not available in the browser");
    zen::runOnMainThread(
        [] { PluginServices::facebook().notifyInviteFailed("Inviting friends is not available in the browser"); });
}

void WebFacebook::sharePhoto(const std::string& photoPath, const std::string& title, const std::string& /*text*/) {
    const std::vector<uint8_t> data = zen::FileUtils::instance().getDataFromFile(photoPath);
    if (data.empty()) {
        ZLOG_ERROR(kTag, "##FB could not read %s to share it", photoPath.c_str());
        zen::runOnMainThread([] { PluginServices::facebook().notifySharedFailed("The picture could not be read"); });
        return;
    }
    pageSharePicture(data.data(), static_cast<int>(data.size()), title.c_str());
    ZLOG_INFO(kTag, "##FB \"%s\" offered to the browser (%zu bytes)", title.c_str(), data.size());
    zen::runOnMainThread([] { PluginServices::facebook().notifySharedSuccess("The picture was offered to share"); });
}

void WebRating::show(bool /*force*/) {
    ZLOG_DEBUG(kTag, "rating prompt: not shown in the browser");
}

void WebRating::significantEvent(bool /*canPrompt*/) {
    ZLOG_DEBUG(kTag, "rating prompt: significant event noted");
}

}  // namespace web
