// Application — the game's entry object: launch, background and foreground hooks, and the loop
// that pumps events and runs frames on a real or a manual clock.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/GLView.h"

namespace zen {

/// How the host starts the app.
struct AppOptions {
    ViewOptions view;            ///< backend, frame size, fullscreen
    std::string dataDir;         ///< writable directory; empty = $XDG_DATA_HOME/zorvane (or ~/.local/share/zorvane)
    std::string assetDir;        ///< packaged assets, first on the search path
    long maxFrames = 0;          ///< quit after this many frames (0 = no limit)
    double fixedDt = 0;          ///< manual clock: every frame advances by this (0 = wall clock)
    bool render = true;          ///< false skips drawing (fast headless simulation)
    bool recordAudio = false;    ///< use the recording audio backend even if a device exists
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();
    /// $XDG_DATA_HOME/zorvane, or ~/.local/share/zorvane (where progress lives unless told otherwise).
    static std::string defaultDataDir();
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
        std::function<void()> beforeLaunch;         ///< after the store opens, before onLaunched()
        std::function<void(long frame)> beforeFrame;  ///< before each frame's events, frame from 1
        std::function<void(long frame)> afterDraw;  ///< after the frame is drawn, before the swap
        std::function<void()> beforeShutdown;       ///< run() only: the loop ended, nothing torn down
    };
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

private:
    void setForeground(bool foreground);
    AppOptions options_;
    Hooks hooks_;
    std::string dataDir_;
    long frame_ = 0;
    bool booted_ = false;
    bool inBackground_ = false;
};

}  // namespace zen
