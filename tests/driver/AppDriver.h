// AppDriver — boots an Application in-process on the offscreen backend with a temporary data
// folder, and lets a test run frames, touch, press keys and buttons, and read back what the app did:
// the running scene, the settings store, audio calls, message boxes, host-bridge calls and log lines.
//
//   GameApp app;
//   zen::test::AppDriver driver(app);
//   ASSERT_TRUE(driver.booted());
//   driver.advanceFrames(60);
//   EXPECT_TRUE(driver.pressButton("Play"));
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace zen::test {

struct DriverOptions {
    int frameWidth = 1024, frameHeight = 768;  ///< pixels
    bool render = false;                       ///< draw frames (needed for pixels and captures)
    std::string assetDir;                      ///< empty = the build's generated assets
    std::string dataDir;                       ///< empty = a fresh temporary folder, removed at the end
    /// Runs with the store open, just before the app's launch hook (preset keys here).
    std::function<void()> beforeLaunch;
};

/// The running scene's first child of type T (the layer the scene was made for), or null.
template <class T>
T* runningLayer() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

class AppDriver {
public:
    /// Boots `app` (not owned; it must outlive the driver). Check booted() before going on.
    explicit AppDriver(Application& app, DriverOptions options = {});
    ~AppDriver();
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;

    bool booted() const { return booted_; }
    Application& app() { return app_; }
    /// The writable folder the app runs with, ending with '/'.
    const std::string& dataDir() const { return dataDir_; }

    // --- time ------------------------------------------------------------------------------
    /// Exactly one frame with this dt (seconds).
    void advance(float dt = 1.0f / 60.0f);
    void advanceFrames(int frames, float dt = 1.0f / 60.0f);

    // --- input (design points, origin bottom-left) -----------------------------------------
    void touchDown(int id, Vec2 point);
    void touchMove(int id, Vec2 point);
    void touchUp(int id, Vec2 point);
    /// Down and up at one point.
    void tap(Vec2 point, int id = 900);
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    /// Down then up.
    void pressKey(KeyCode key);
    /// Touches the centre of the MenuItem or Button of that name in the running scene (down, up).
    /// False when no such button is there.
    bool pressButton(const std::string& name);
    /// The MenuItem or Button of that name that pressButton touches: the first one with an action
    /// (a picture item of the same name is passed over), else the first one; null if none.
    Node* findButton(const std::string& name) const;

    // --- the scene -------------------------------------------------------------------------
    Scene* scene() const;
    /// First node of that name in the running scene, depth-first in child order; null if none.
    Node* findNode(const std::string& name) const;
    std::vector<Node*> findNodes(const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(findNode(name));
    }
    /// Centre of a node in world points.
    static Vec2 worldCentre(const Node& node);

    // --- what the app did ------------------------------------------------------------------
    SettingsStore& store() const { return SettingsStore::instance(); }
    const std::vector<AudioCall>& audioCalls() const { return AudioEngine::instance().getCalls(); }
    /// Audio calls of one op ("playEffect", "stopMusic"...).
    std::vector<AudioCall> audioCalls(const std::string& op) const;
    const std::vector<MessageBoxRecord>& messageBoxes() const { return getMessageBoxes(); }
    const std::vector<HostBridge::Call>& hostCalls() const { return HostBridge::instance().getCalls(); }
    struct LogLine {
        LogLevel level;
        std::string tag, message;
        std::string text() const { return tag + ": " + message; }
    };
    /// Every log line since boot began (debug level included).
    const std::vector<LogLine>& logs() const { return logs_; }
    /// True when some line's "TAG: message" contains `fragment`.
    bool logged(const std::string& fragment) const;
    /// Forgets recorded audio calls, message boxes, host calls and log lines.
    void clearRecords();

private:
    Application& app_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    bool booted_ = false;
    LogLevel previousLevel_;
    std::vector<LogLine> logs_;
};

}  // namespace zen::test
