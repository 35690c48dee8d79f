// GameApp — the application object: GL context attributes, the launch (display, resolution bucket,
// stored defaults and grants, asset search path, first scene) and the background/foreground hooks.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Application.h"

namespace zen {
class Scene;
}

#ifndef ZORVANE_HOST_PACKAGE
#define ZORVANE_HOST_PACKAGE "org.zorvane"
#endif

class GameApp : public zen::Application {
public:
    /// Name of the GL view the launch creates when the engine has none.
    static constexpr const char* kViewName = "Vantor";
    /// Package identifier of the host application (part of the external asset folder).
    static constexpr const char* kHostPackage = ZORVANE_HOST_PACKAGE;
    static constexpr float kDesignWidth = 2048, kDesignHeight = 1536;
    /// Visible heights every screen is laid out for: from the widest common monitor shape, 64:27
    /// (2560 × 1080), to 4:3. Other window shapes show the nearest of these with bars.
    static constexpr float kMinVisibleHeight = kDesignWidth * 27 / 64, kMaxVisibleHeight = kDesignHeight;
    /// Coins granted once per calendar day.
    static constexpr int kDailyCoins = 100000;

    /// A resolution bucket: the word assets are named with and the content scale it implies.
    struct Bucket {
        const char* word;
        float contentScale;
    };
    /// Bucket for a device frame height in pixels: above 1080 "High", above 640 "Medium", else "Small".
    static Bucket bucketForFrameHeight(float frameHeightPixels);
    /// Bucket for a device frame: the design width fills the frame's width, so the bucket follows
    /// the height a 4:3 frame of that width would have (1920 × 1080 is "High", 1024 × 768 "Medium").
    static Bucket bucketForFrame(float frameWidthPixels, float frameHeightPixels);

    /// What the engine is told about the game: its name, where progress lives ($XDG_DATA_HOME/zorvane),
    /// the window title, the message-box fonts and the log-level variable (ZORVANE_LOG).
    static zen::AppDescription description();

    GameApp() : zen::Application(description()) {}
    ~GameApp() override;

    bool onLaunched() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
    /// RGBA 8888, depth 24, stencil 8.
    void initGLContextAttrs() override;

    // --- pieces of the launch, in launch order (tests run them against a temporary store) ----
    /// Stores the bucket word, the sound and equipment defaults, the daily grant and the first-launch
    /// grants, for the local time `now`.
    static void applyStoredDefaults(const std::string& bucketWord, const std::tm& now);
    /// Grants the daily coins when `now` is a later calendar day than the last grant; shows the
    /// message box. True when granted.
    static bool grantDailyCoins(const std::tm& now);
    /// A daily box kept back while the launch's splash ran shows now (the main menu is up).
    static void showDeferredDailyBox();
    /// First launch: the grant of StoredKeys.h (stock, the starting ball and board, coins). True when it ran.
    static bool grantFirstLaunch();
    /// Shows once, in the game, that progress is not being saved while the store cannot write it.
    static void watchSaving();
    /// Host external storage root + "/Android/data/<package>/assets".
    static std::string externalAssetFolder();

    // --- what tests and the host may choose -------------------------------------------------
    /// Local calendar time used by the daily grant (the device clock unless set).
    static std::tm localTime();
    static void setLocalTimeSource(std::function<std::tm()> source);
    /// Factory of the first scene; empty restores the default (the game's first scene).
    static void setStartSceneFactory(std::function<zen::Scene*()> factory);
    /// Picks the first scene by name: one of startSceneNames(), or "default"/"" (the normal start,
    /// the splash). "equipment-ball" / "equipment-board" store "equipmentType" first. False for an
    /// unknown name, which logs the known ones (the choice is left unchanged).
    static bool selectStartScene(const std::string& name);
    /// The names selectStartScene() knows, in the order --help lists them.
    static std::vector<std::string> startSceneNames();
    /// Makes the first scene: the chosen factory, or a plain placeholder scene when it gives none.
    static zen::Scene* makeStartScene();
};

/// App-init entry point, called once by the host's native glue with its environment (may be null):
/// logs under "main" and creates the one GameApp, which the engine then drives. Later calls return
/// the same object.
GameApp* zorvaneAppInit(void* hostEnvironment);
