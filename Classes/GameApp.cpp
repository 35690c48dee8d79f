// GameApp — launch order, stored defaults and grants, background and foreground handling.
#include "GameApp.h"

#include <algorithm>
#include <climits>

#include "Counters.h"
#include "GameScenes.h"
#include "PlayerSettings.h"
#include "PluginServices.h"
#include "ReachabilityHelper.h"
#include "StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Carries the game from launch to its first scene, and halts and restarts animation and music as
// the app leaves and returns to the front. The launch turns the frame width into a bucket, whose
// word goes to the settings store and whose scale goes to the director. Grants read and update
// stored keys, so what one launch records decides what the next one gives. The clock and the scene
// factory sit in two replaceable slots; they must be filled before onLaunched(), which reads both.
constexpr const char* kTag = "GameApp";

// Created on first use, so it can be set from any file's static initialisation. While it is empty,
// localTime() reads the device clock.
std::function<std::tm()>& timeSource() {
    static std::function<std::tm()> source;
    return source;
}

std::function<zen::Scene*()>& startSceneFactory() {
    static std::function<zen::Scene*()> factory;
    return factory;
}

constexpr const char* kDailyTitle = "Daily Coins";
std::string dailyText() {
    return zen::formatString("You just earned %d coins of the day.", GameApp::kDailyCoins);
}
// A launch through the splash keeps the daily box for the main menu: over the maker's splash it
// would hide the splash, and it would still be up when the menu came.
bool dailyBoxWaitsForMenu = false;
bool dailyBoxPending = false;

bool startsOnTheSplash() {
    const auto& factory = startSceneFactory();
    if (!factory) return true;
    auto* const* plain = factory.target<zen::Scene* (*)()>();
    return plain && *plain == &GameScenes::splash;
}

}  // namespace

GameApp::~GameApp() = default;

zen::AppDescription GameApp::description() {
    zen::AppDescription d;
    d.name = "Zorvane";
    d.dataFolderName = "zorvane";
    d.titleFont = "american-typewriter-bold.ttf";
    d.textFont = "arial.ttf";
    d.logLevelVariable = "ZORVANE_LOG";
    d.appId = "org.zorvane.Zorvane";  // the desktop entry's name, so docks tie the window to it
    d.windowIcon = "AppIcon.png";
    return d;
}

// The width decides even where the real height would choose otherwise: 1600 x 900 counts as 1200
// high and gets "High", although 900 alone would give "Medium".
GameApp::Bucket GameApp::bucketForFrame(float frameWidthPixels, float frameHeightPixels) {
    // Pictures are then never magnified more than on a 4:3 screen; without a width, the height decides.
    return bucketForFrameHeight(frameWidthPixels > 0 ? frameWidthPixels * 3.0f / 4.0f : frameHeightPixels);
}

GameApp::Bucket GameApp::bucketForFrameHeight(float frameHeightPixels) {
    // The content scale fits each bucket's reference size into the 2048 × 1536 design space.
    auto bucket = [](const char* word, float refWidth, float refHeight) {
        // The three reference sizes are 4:3 like the design space, so both ratios agree: 1080 /
        // 1536 = 0.703, 768 / 1536 = 0.5, 480 / 1536 = 0.3125. The smaller one would matter only
        // for a reference size of another shape.
        return Bucket{word, std::min(refHeight / kDesignHeight, refWidth / kDesignWidth)};
    };
    // Both limits are exclusive: a height of exactly 1080 is "Medium" and exactly 640 is "Small".
    if (frameHeightPixels > 1080) return bucket("High", 1440, 1080);
    if (frameHeightPixels > 640) return bucket("Medium", 1024, 768);
    return bucket("Small", 640, 480);
}

void GameApp::initGLContextAttrs() {
    zen::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    zen::GLView::setGLContextAttrs(attrs);
}

bool GameApp::onLaunched() {
    // 1. Plug-in services.
    PluginServices::setMainThread(std::this_thread::get_id());
    PluginServices::facebook().init();
    PluginServices::rating().init();
    PluginServices::vungle().init();

    // 2. The view.
    zen::Director* director = zen::Director::getInstance();
    zen::GLView* view = director->getOpenGLView();
    if (!view) {
        view = zen::GLView::create(kViewName);
        if (!view) {
            ZLOG_ERROR(kTag, "no drawing surface could be opened; the game cannot start");
            return false;
        }
        director->setOpenGLView(view);
    }

    // 3–6. Frame interval, design resolution, bucket and content scale.
    director->setAnimationInterval(1.0 / 60.0);
    const zen::Size frame = view->getFrameSize();
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    view->setVisibleHeightRange(kMinVisibleHeight, kMaxVisibleHeight);
    const Bucket bucket = bucketForFrame(frame.width, frame.height);
    director->setContentScaleFactor(bucket.contentScale);
    ZLOG_INFO(kTag, "frame %.0f x %.0f px: bucket %s, content scale %g", frame.width, frame.height, bucket.word,
              bucket.contentScale);

    // 7–11. Stored defaults and grants.
    dailyBoxWaitsForMenu = startsOnTheSplash();
    dailyBoxPending = false;
    applyStoredDefaults(bucket.word, localTime());
    watchSaving();
    // The player's own levels and window choice.
    PlayerSettings::applyAudioLevels();
    PlayerSettings::applyFullscreen();

    // 12. The external asset folder, searched after the packaged assets.
    zen::FileUtils::instance().addSearchPath(externalAssetFolder());

    // 13. The first scene.
    director->runWithScene(makeStartScene());
    return true;
}

void GameApp::onEnterBackground() {
    PluginServices::appWillResignActive();
    zen::Director::getInstance()->stopAnimation();
    zen::AudioEngine::instance().pauseBackgroundMusic();
    // Effects are stopped, not paused, and onEnterForeground() resumes only the music: a looping
    // effect has to be started again by whoever played it.
    zen::AudioEngine::instance().stopAllEffects();
}

void GameApp::onEnterForeground() {
    PluginServices::appBecameActive();
    zen::Director::getInstance()->startAnimation();
    zen::AudioEngine::instance().resumeBackgroundMusic();
}

void GameApp::applyStoredDefaults(const std::string& bucketWord, const std::tm& now) {
    Keys::Resolution.set(bucketWord);

    for (const Keys::SwitchKey* key : Keys::kLaunchSwitches)
        if (!key->isSet()) key->set(key->launchOn);

    for (const Keys::IntKey* key : Keys::kLaunchChoices)
        if (key->get() == 0) key->set(key->launchDefault);

    // The first-launch grant sets the starting balance, so it goes first: the daily grant's
    // message then describes coins the wallet really receives on top of it.
    grantFirstLaunch();
    grantDailyCoins(now);
}

bool GameApp::grantDailyCoins(const std::tm& now) {
    // The coins and the day they were granted on land together: a crash between them never pays twice.
    const auto outcome = zen::SettingsStore::instance().transact([&] {
        const int lastYear = Keys::LastYear.get();
        const int lastDay = Keys::LastDay.get();
        const bool due = lastYear < now.tm_year || (lastYear == now.tm_year && lastDay < now.tm_yday);
        if (!due) return false;
        Keys::TotalEarnedCoins.add(kDailyCoins);
        Keys::LastDay.set(now.tm_yday);
        Keys::LastYear.set(now.tm_year);
        return true;
    });
    if (outcome == zen::SettingsStore::Outcome::Declined) return false;
    if (dailyBoxWaitsForMenu)
        dailyBoxPending = true;
    else
        zen::showMessageBox(dailyText(), kDailyTitle);
    return true;
}

void GameApp::showDeferredDailyBox() {
    dailyBoxWaitsForMenu = false;
    if (!dailyBoxPending) return;
    dailyBoxPending = false;
    zen::showMessageBox(dailyText(), kDailyTitle);
}

bool GameApp::grantFirstLaunch() {
    // One transaction with its marker: killed half-way, the next launch grants it all again.
    const auto outcome = zen::SettingsStore::instance().transact([] {
        if (Keys::FirstLaunch.get() != 0) return false;
        for (const Keys::IntGrant& grant : Keys::kFirstLaunchStock) grant.key->set(grant.value);
        Keys::FirstLaunch.set(1);
        Keys::Ball.set(Keys::kStartingItem, 1);
        Keys::Board.set(Keys::kStartingItem, 1);
        Keys::kFirstLaunchCoins.key->set(Keys::kFirstLaunchCoins.value);
        return true;
    });
    return outcome != zen::SettingsStore::Outcome::Declined;
}

void GameApp::watchSaving() {
    // Said once a launch, in the game: the log line alone never reaches a player.
    static bool told = false;
    told = false;
    auto tell = [](bool saving) {
        if (saving || told) return;
        told = true;
        zen::showMessageBox(
            "Your progress cannot be saved right now. The game keeps it and saves it as soon as it can.", "Not Saved");
    };
    zen::SettingsStore& store = zen::SettingsStore::instance();
    store.setSavingObserver(tell);
    if (!store.isSaving()) tell(false);
}

std::string GameApp::externalAssetFolder() {
    return ReachabilityHelper::getExternalPath() + "/Android/data/" + kHostPackage + "/assets";
}

std::tm GameApp::localTime() {
    if (timeSource()) return timeSource()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would return a buffer shared by
    // the whole process.
    localtime_r(&now, &local);
    return local;
}

void GameApp::setLocalTimeSource(std::function<std::tm()> source) {
    timeSource() = std::move(source);
}

void GameApp::setStartSceneFactory(std::function<zen::Scene*()> factory) {
    startSceneFactory() = std::move(factory);
}

namespace {
/// A start scene of the command line, and how to make it.
struct StartScene {
    const char* name;
    // A plain function pointer, so a lambda in the table cannot capture anything.
    zen::Scene* (*make)();
};

// The type is stored first because the equipment scene chooses balls or boards by it. This runs
// when the scene is made, not when its name is selected.
zen::Scene* equipmentOf(const char* type) {
    Keys::EquipmentType.set(type);
    return GameScenes::equipment();
}

const StartScene kStartScenes[] = {
    {"splash", GameScenes::splash},
    {"menu", GameScenes::mainMenu},
    {"shop", GameScenes::powerUpShop},
    {"equipment-ball", [] { return equipmentOf("ball"); }},
    {"equipment-board", [] { return equipmentOf("board"); }},
    {"settings", GameScenes::settings},
    {"credits", GameScenes::credits},
    {"leaderboard", GameScenes::leaderboard},
    {"game", GameScenes::game},
};
}  // namespace

std::vector<std::string> GameApp::startSceneNames() {
    std::vector<std::string> names;
    for (const StartScene& s : kStartScenes) names.push_back(s.name);
    return names;
}

bool GameApp::selectStartScene(const std::string& name) {
    if (name.empty() || name == "default") {
        // A null pointer makes an empty std::function, which sends makeStartScene() back to
        // GameScenes::firstScene().
        setStartSceneFactory(nullptr);
        return true;
    }
    for (const StartScene& s : kStartScenes) {
        if (name == s.name) {
            setStartSceneFactory(s.make);
            return true;
        }
    }
    std::string known;
    for (const std::string& n : startSceneNames()) known += (known.empty() ? "" : ", ") + n;
    ZLOG_ERROR(kTag, "unknown start scene '%s' (known: %s)", name.c_str(), known.c_str());
    return false;
}

zen::Scene* GameApp::makeStartScene() {
    // A chosen factory that returns null does not fall back to the splash; it gets the empty scene
    // below.
    zen::Scene* scene = startSceneFactory() ? startSceneFactory()() : GameScenes::firstScene();
    if (!scene) {
        ZLOG_ERROR(kTag, "the first scene could not be built; showing an empty scene");
        scene = zen::Scene::create();
    }
    return scene;
}

// The host environment is only logged, not kept.
GameApp* zorvaneAppInit(void* hostEnvironment) {
    static GameApp* app = nullptr;  // lives for the whole process
    ZLOG_DEBUG("main", "zorvaneAppInit: creating the application (host environment %p)", hostEnvironment);
    if (!app) app = new GameApp();
    return app;
}
