// DesktopPlugins — what sharing, rewarded video and the rating prompt do on a desktop.
#include "host/plugins/DesktopPlugins.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"

namespace host {

namespace {

// Answers the game's sharing, video ad and rating calls on a machine without the phone apps.
// installPlugins gives each service its backend; shares and ads then report their outcome through
// the service's notify methods. The demo ad carries the state: playAd sets playing_ and starts a
// timer, and finishDemoAd or dropInterruptedAd clears it, so an ad ends by one of the two and not
// both. Timers and reward threads look the service up when they run and do not hold the backend.
constexpr const char* kTag = "Plugin";
constexpr const char* kOverlayFont = "american-typewriter-bold.ttf";

/// The demo timer outlives nothing: it finds the backend that is installed when it fires.
void finishInstalledDemoAd() {
    // dynamic_cast gives null when there is no backend or one of another type, so a late timer
    // then does nothing.
    if (auto* backend = dynamic_cast<DesktopVungle*>(PluginServices::vungle().getBackend())) backend->finishDemoAd();
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Keeps the newest `keep` kept pictures in `folder` (by time written, then name) and removes the rest,
// so sharing in a long run does not pile pictures up in the data folder.
void pruneKeptPictures(const std::string& folder, size_t keep) {
    namespace fs = std::filesystem;
    // The error_code overloads report trouble instead of throwing: a folder that cannot be opened
    // leaves kept empty, and nothing is removed.
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> kept;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A file must carry the prefix sharePhoto uses and end in .png to count towards the limit
        // or be deleted; anything else in the folder stays.
        if (name.rfind("zorvane-", 0) != 0 || it->path().extension() != ".png" || !it->is_regular_file(ec)) continue;
        kept.emplace_back(it->last_write_time(ec), it->path());
    }
    if (kept.size() <= keep) return;
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    // With 12 pictures and keep at 10, indexes 10 and 11 go; the sort has put the oldest there.
    for (size_t i = keep; i < kept.size(); ++i) fs::remove(kept[i].second, ec);
}

}  // namespace

void installPlugins(bool demoAds, bool rewardsReplayed) {
    PluginServices::facebook().setBackend(std::make_unique<DesktopFacebook>());
    PluginServices::vungle().setBackend(std::make_unique<DesktopVungle>(demoAds, rewardsReplayed));
    PluginServices::rating().setBackend(std::make_unique<DesktopRating>());
}

// --- sharing --------------------------------------------------------------------------------

void DesktopFacebook::init() {
    ZLOG_DEBUG(kTag, "##FB desktop sharing: pictures are kept, not posted");
}

void DesktopFacebook::inviteFriends(const std::string& /*appLink*/, const std::string& /*previewImageLink*/) {
    ZLOG_INFO(kTag, "##FB invite friends is not available on this computer");
    zen::runOnMainThread(
        [] { PluginServices::facebook().notifyInviteFailed("The Facebook app is not installed on this computer"); });
}

// An unreadable or empty picture, a missing writable path or a failed write leaves kept empty, and
// that one string picks both the log line and the message sent. lastKept_ changes only on success,
// so after a failure it still names the earlier picture.
void DesktopFacebook::sharePhoto(const std::string& photoPath, const std::string& title, const std::string& /*text*/) {
    auto& files = zen::FileUtils::instance();
    const std::vector<uint8_t> data = files.getDataFromFile(photoPath);
    std::string kept;
    if (!data.empty() && !files.getWritablePath().empty()) {
        const std::string base = files.getWritablePath() + "shared/zorvane-" + timestamp();
        kept = base + ".png";
        // The stamp counts whole seconds, so a second share within the same second would land on
        // the first one's name; it gets -2, the next -3.
        for (int n = 2; files.isFileExist(kept); ++n) kept = base + "-" + std::to_string(n) + ".png";
        if (!files.writeDataToFile(data, kept)) kept.clear();
        if (!kept.empty()) pruneKeptPictures(files.getWritablePath() + "shared", kKeptPictures);
    }
    if (!kept.empty()) {
        lastKept_ = kept;
        ZLOG_INFO(kTag, "##FB \"%s\" kept at %s (no Facebook app here to post it)", title.c_str(), kept.c_str());
    } else {
        ZLOG_ERROR(kTag, "##FB could not keep a copy of %s", photoPath.c_str());
    }
    zen::runOnMainThread([kept] {
        PluginServices::facebook().notifySharedFailed(kept.empty()
                                                          ? std::string("The Facebook app is not installed")
                                                          : PluginServices::FacebookService::keptPictureMessage(kept));
    });
}

// --- rewarded video -------------------------------------------------------------------------

DesktopVungle::~DesktopVungle() {
    // Destroying a std::thread that is still joinable ends the program, so the threads are joined
    // before the vector goes.
    joinRewardThreads();
}

void DesktopVungle::init() {
    ZLOG_DEBUG(kTag, "video ads: desktop, demo ads %s", demo_ ? "on" : "off");
}

bool DesktopVungle::isAdCached(const std::string& /*placement*/) {
    // An ad whose overlay left its scene would otherwise keep playing_ set, and this would go on
    // answering false.
    dropInterruptedAd();
    return demo_ && !playing_;
}

void DesktopVungle::dropInterruptedAd() {
    // Only an overlay without a parent counts as interrupted. While overlay_ is null the ad runs
    // on the scheduler's timer, which does not depend on a scene, so it is left to finish.
    if (!playing_ || !overlay_ || overlay_->getParent()) return;
    ZLOG_INFO(kTag, "video ads: the demo ad was interrupted");
    // The state is cleared before the listeners are told, so one that asks for another ad from its
    // callback finds none playing.
    playing_ = false;
    overlay_.reset();
    PluginServices::vungle().notifyAdViewed(false);
    PluginServices::vungle().notifyAdFinished();
}

void DesktopVungle::joinRewardThreads() {
    for (std::thread& t : rewardThreads_)
        if (t.joinable()) t.join();
    rewardThreads_.clear();
}

void DesktopVungle::playAd(const std::string& placement) {
    dropInterruptedAd();
    if (!demo_ || playing_) return;
    joinRewardThreads();  // earlier rewards are long delivered
    playing_ = true;
    ZLOG_INFO(kTag, "video ads: demo ad '%s' playing for %.0f s", placement.c_str(), kDemoSeconds);
    PluginServices::vungle().notifyAdStarted();

    zen::Director* director = zen::Director::getInstance();
    zen::Scene* scene = director->getRunningScene();
    zen::ColorLayer* overlay = scene ? zen::ColorLayer::create(zen::Color4(0, 0, 0, 230)) : nullptr;
    if (overlay) {
        overlay->setName(kOverlayName);
        const zen::Size size = director->getVisibleSize();
        if (zen::Label* label = zen::Label::createWithTTF("Rewarded video (demo)", kOverlayFont, 90)) {
            label->setPosition(size.width / 2, size.height / 2);
            overlay->addChild(label);
        }
        scene->addChild(overlay, 1 << 20);
        overlay_ = overlay;
        // The countdown is an action of the overlay itself. If the overlay goes before it ends,
        // dropInterruptedAd settles the ad at the next isAdCached or playAd.
        overlay->runAction(
            zen::Sequence::create({zen::DelayTime::create(kDemoSeconds), zen::CallFunc::create([overlay] {
                                       // Keep the overlay alive until the frame ends: it is running this very action.
                                       zen::RefPtr<zen::Node> held(overlay);
                                       overlay->removeFromParent();
                                       zen::keepUntilFrameEnd(overlay);
                                       finishInstalledDemoAd();
                                   })}));
    } else {
        // Without a scene or an overlay to run the action, the scheduler keeps the time; the key
        // lets finishDemoAd cancel this entry.
        director->getScheduler()->schedule(
            this, "demoAd", [](float) { finishInstalledDemoAd(); }, 0, 0, kDemoSeconds, false);
    }
}

void DesktopVungle::finishDemoAd() {
    // A second call finds playing_ false and returns, so one ad gives one viewed event and at most
    // one reward.
    if (!playing_) return;
    playing_ = false;
    overlay_.reset();
    if (zen::Scheduler* scheduler = zen::Director::getInstance()->getScheduler()) scheduler->unschedule(this, "demoAd");
    auto& service = PluginServices::vungle();
    service.notifyAdViewed(true);
    service.notifyAdFinished();
    if (rewardsReplayed_) return;  // the playback pays it in its recorded frame
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the reward arrives in the next frame.
    zen::runOnMainThread([] { PluginServices::vungle().notifyAdReward("reward", 1); });
#else
    // A phone's ad SDK pays the reward from its own thread; the service hands it to the main thread.
    rewardThreads_.emplace_back([] { PluginServices::vungle().notifyAdReward("reward", 1); });
#endif
}

// --- rating prompt --------------------------------------------------------------------------

void DesktopRating::init() {
    ZLOG_DEBUG(kTag, "rating prompt: desktop, never shown");
}

void DesktopRating::show(bool /*force*/) {
    ZLOG_DEBUG(kTag, "rating prompt: not shown on desktop");
}

void DesktopRating::significantEvent(bool /*canPrompt*/) {
    ZLOG_DEBUG(kTag, "rating prompt: significant event noted");
}

}  // namespace host
