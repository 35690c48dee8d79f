// Application — the game's entry object: launch, background and foreground hooks, and the loop
// that pumps events and runs frames on a real or a manual clock.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/GLView.h"
#include "engine/storage/DataFolderLock.h"

namespace zen {

/// What the engine knows of the game it runs. The game hands it over when it makes its Application;
/// the engine itself names no game, folder or font.
struct AppDescription {
    std::string name = "app";            ///< the application's name
    std::string dataFolderName = "app";  ///< progress lives in $XDG_DATA_HOME/<this> (or ~/.local/share/<this>)
    std::string windowTitle;             ///< empty = the name
    std::string titleFont;               ///< font file of message-box titles (empty: boxes show without words)
    std::string textFont;                ///< font file of message-box text and hints
    std::string logLevelVariable;        ///< environment variable that sets the log level (empty = none)
    std::string appId;                   ///< reverse-DNS id: the window's class, as the desktop entry names it
    std::string windowIcon;              ///< picture (an asset name) for the window's icon; empty = none

    const std::string& title() const { return windowTitle.empty() ? name : windowTitle; }
};

/// How the host starts the app.
struct AppOptions {
    ViewOptions view;          ///< backend, frame size, fullscreen; an empty title takes the description's
    std::string dataDir;       ///< writable directory; empty = defaultDataDir() of the description
    std::string assetDir;      ///< packaged assets, first on the search path
    long maxFrames = 0;        ///< quit after this many frames (0 = no limit)
    double fixedDt = 0;        ///< manual clock: every frame advances by this (0 = wall clock)
    bool render = true;        ///< false skips drawing (fast headless simulation)
    bool recordAudio = false;  ///< use the recording audio backend even if a device exists
};

class Application {
public:
    explicit Application(AppDescription description = {});
    virtual ~Application();
    static Application* getInstance();
    /// The running application's description, or the defaults when there is no application.
    static const AppDescription& currentDescription();
    const AppDescription& getDescription() const { return description_; }
    /// $XDG_DATA_HOME/<folder>, or ~/.local/share/<folder> (where progress lives unless told otherwise).
    static std::string defaultDataDir(const std::string& folderName);
    std::string defaultDataDir() const { return defaultDataDir(description_.dataFolderName); }
    /// `dir` made absolute against the working folder and normalised, ending with '/'.
    static std::string absoluteDir(const std::string& dir);

    /// Sets the GL context attributes (GLView::setGLContextAttrs) before the surface exists.
    virtual void initGLContextAttrs() {}
    /// The launch hook: called once the surface exists. Returning false ends the app.
    virtual bool onLaunched() = 0;
    /// The app lost focus / was minimised.
    virtual void onEnterBackground() {}
    /// The app came back.
    virtual void onEnterForeground() {}

    /// Boots and runs the loop until quit, window close or maxFrames. Returns the exit code.
    int run(const AppOptions& options);

    // --- pieces of run(), used directly by the in-process test driver --------------------
    /// Sets up data dir, settings store, search paths, audio, the view and the director, then calls
    /// initGLContextAttrs() and onLaunched(). False on failure.
    bool boot(const AppOptions& options);
    /// Pumps events and runs one frame with dt.
    void stepFrame(float dt);
    /// Tears everything down (director reset, caches, audio, store closed).
    void shutdown();
    const AppOptions& getOptions() const { return options_; }
    /// Number of the frame being run or last run: 0 during boot, 1 in the first frame.
    long getFrameNumber() const { return frame_; }
    /// The writable directory chosen at boot, ending with '/'.
    const std::string& getDataDir() const { return dataDir_; }

    /// Places where the host (command line, test driver) joins in. Any may be empty.
    struct Hooks {
        std::function<void()> beforeLaunch;           ///< after the store opens, before onLaunched()
        std::function<void(long frame)> beforeFrame;  ///< before each frame's events, frame from 1
        std::function<void(long frame)> afterDraw;    ///< after the frame is drawn, before the swap
        std::function<void()> beforeShutdown;         ///< run() only: the loop ended, nothing torn down
    };
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

private:
    void setForeground(bool foreground);
    void noteFrameShown(double workMs);
    AppDescription description_;
    AppOptions options_;
    Hooks hooks_;
    std::string dataDir_;
    DataFolderLock folderLock_;  // held from boot to shutdown: one process per data folder
    long frame_ = 0;
    bool booted_ = false;
    bool inBackground_ = false;
    bool firstFrameShown_ = false;
    // The start's frames after the first: how many were shown and the slowest (main-thread work).
    int earlyFramesShown_ = 0;
    double slowestEarlyFrameMs_ = 0;
    long slowestEarlyFrame_ = 0;
};

}  // namespace zen
