// main — the desktop binary: parses the command line, installs the host's methods, plug-in
// stand-ins and the message-box overlay, and runs the game until it quits, the window closes or
// --frames runs out.
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBoxOverlay.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/SettingsStore.h"
#include "host/CommandLine.h"
#include "host/InputScript.h"
#include "host/SanitizerSupport.h"
#include "host/SceneDump.h"
#include "host/Screenshot.h"
#include "host/Trace.h"
#include "host/replay/ReplayRecorder.h"
#include "host/scores/ScoresClient.h"

#if __has_include("GameApp.h")
#include "GameApp.h"
#include "OnlineScores.h"
#include "StoredKeys.h"
#include "host/HostMethods.h"
#include "host/plugins/DesktopPlugins.h"
#include "server/Wire.h"
// Defined as 1 or 0 in both branches, because the code below tests its value with #if and not
// whether it exists.
#define ZORVANE_HAS_GAME 1
#else
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#define ZORVANE_HAS_GAME 0
#endif

#ifndef ZORVANE_DEFAULT_ASSET_DIR
#define ZORVANE_DEFAULT_ASSET_DIR ""
#endif

#ifdef ZORVANE_SANITIZE_BUILD
// Expands to C functions that the sanitizer runtimes look up by name, so it stands outside the
// namespaces and belongs in one source file per binary.
ZORVANE_SANITIZER_DEFAULTS
#endif

namespace {

#if !ZORVANE_HAS_GAME
// Stands in until the game module exists: a view and a plain coloured scene.
class PlaceholderApp : public zen::Application {
public:
    // Static, because main needs the data folder name and the log variable before it has an
    // application object.
    static zen::AppDescription description() {
        zen::AppDescription d;
        d.name = "Zorvane";
        d.dataFolderName = "zorvane";
        d.logLevelVariable = "ZORVANE_LOG";
        return d;
    }
    PlaceholderApp() : zen::Application(description()) {}
    bool onLaunched() override {
        zen::Director* director = zen::Director::getInstance();
        // Creates a view only if the director has none yet. Returning false reports that the
        // launch failed for want of a view.
        if (!director->getOpenGLView()) {
            zen::GLView* view = zen::GLView::create("Zorvane");
            if (!view) return false;
            director->setOpenGLView(view);
        }
        director->getOpenGLView()->setDesignResolutionSize(2048, 1536);
        zen::Scene* scene = zen::Scene::create();
        scene->addChild(zen::ColorLayer::create(zen::Color4(20, 40, 90, 255)));
        director->runWithScene(scene);
        return true;
    }
};
#endif

// Packaged assets: $ZORVANE_ASSET_DIR, then <prefix>/share/zorvane/assets beside an installed binary
// (so a moved prefix still works), then the build tree's folder.
std::string findAssetDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A non-empty variable wins without a check here; a wrong path shows up in main, when
    // hasAssets looks into it.
    if (const char* env = std::getenv("ZORVANE_ASSET_DIR"); env && *env) return env;
    char exe[PATH_MAX] = {};
    // readlink does not terminate the string, so the returned length n decides how much of the
    // buffer is used.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        // For a binary at /opt/z/bin/zorvane this gives /opt/z/bin/../share/zorvane/assets, which
        // weakly_canonical turns into /opt/z/share/zorvane/assets.
        fs::path installed =
            fs::path(std::string(exe, static_cast<size_t>(n))).parent_path() / "../share/zorvane/assets";
        if (fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string();
    }
    return ZORVANE_DEFAULT_ASSET_DIR;
}

// True when the folder exists and holds at least one file.
bool hasAssets(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return false;
    // Walks subfolders too and stops at the first regular file, so a full asset tree costs little.
    // Errors go to ec instead of being thrown: an unreadable folder ends the loop and counts as
    // having no assets.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) return true;
    return false;
}

// An output file can be made: its folder exists and takes new files, and the name is not a folder
// (nor, for a file written beside and renamed over its name, anything but a regular file).
bool canWriteFile(const std::string& path, bool replaced, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        why = "it is a folder";
        return false;
    }
    const fs::file_status kind = fs::symlink_status(path, ec);
    if (replaced && fs::exists(kind) && !fs::is_regular_file(kind)) {
        why = "it is not a regular file (it would be replaced by one)";
        return false;
    }
    const fs::path parent = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    if (!fs::is_directory(parent, ec)) {
        why = "the folder " + parent.string() + " does not exist";
        return false;
    }
    if (fs::exists(path, ec) ? access(path.c_str(), W_OK) != 0 : access(parent.c_str(), W_OK) != 0) {
        why = "permission denied";
        return false;
    }
    return true;
}

// The --help text, its scene list from the game's start-scene table.
std::string usageText() {
#if ZORVANE_HAS_GAME
    return host::usage("zorvane", GameApp::startSceneNames());
#else
    return host::usage("zorvane", {});
#endif
}

// Everything the command line asks for beyond playing: the trace, numbered frames, the replay and
// the score server, the screenshot and the dump; the app's hooks run them.
class HostSession {
public:
    HostSession(const host::Options& options, zen::Application* app, host::InputScript& script)
        : options_(options), app_(app), script_(script), replayWritten_(options.replayOut.empty()) {}

    // The trace file and the frames folder; false (said on stderr or in the log) when one cannot be made.
    bool openOutputs() {
        if (!options_.traceFile.empty() && !trace_.open(options_.traceFile, [this] { return app_->getFrameNumber(); }))
            return false;
        const host::FrameCapture& frames = options_.frameCapture;
        if (frames.enabled()) {
            std::error_code ec;
            std::filesystem::create_directories(frames.dir, ec);
            if (!std::filesystem::is_directory(frames.dir, ec)) {
                std::cerr << "zorvane: cannot make the frames folder " << frames.dir << "\n";
                return false;
            }
        }
        // Finished games are recorded only when something wants them: a replay file or a score server.
        if (!options_.replayOut.empty()) startRecording();
        return true;
    }

    zen::Application::Hooks hooks() {
        zen::Application::Hooks hooks;
        hooks.beforeLaunch = [this] {
            for (const host::Setting& s : options_.settings) host::storeSetting(s);
#if ZORVANE_HAS_GAME
            startScoresClient();
#endif
        };
        hooks.beforeFrame = [this](long frame) { beforeFrame(frame); };
        hooks.afterDraw = [this](long frame) { afterDraw(frame); };
        hooks.beforeShutdown = [this] { beforeShutdown(); };
        return hooks;
    }

    // After the run: outputs closed; an output that could not be written fails the run, whichever it is.
    int finish(int rc) {
#if ZORVANE_HAS_GAME
        OnlineScores::setBackend(nullptr);
#endif
        recorder_.reset();
        scores_.reset();  // unsent games are on disk for the next run
        const bool traced = trace_.close();
        if (options_.frameCapture.enabled())
            ZLOG_INFO("host", "saved %ld frames in %s", framesSaved_, options_.frameCapture.dir.c_str());
        SDL_Quit();  // the process owns SDL; the app only stopped the subsystems it started
        if (!options_.screenshotFile.empty() && !captured_ && rc == 0) rc = 1;
        if (!dumped_ && rc == 0) rc = 1;
        if ((!traced || frameSaveFailed_) && rc == 0) rc = 1;
        if (!replayWritten_ && rc == 0) rc = 1;
        return rc;
    }

private:
    void startRecording() {
        recorder_ = std::make_unique<host::replay::ReplayRecorder>([this](const host::replay::Replay& replay) {
            if (!options_.replayOut.empty()) replayWritten_ = host::replay::writeFile(options_.replayOut, replay);
#if ZORVANE_HAS_GAME
            if (scores_) scores_->submit(host::replay::encode(replay), replay.claimedScore, Keys::PlayerName.get());
#endif
        });
        recorder_->setDemoAds(options_.demoAds);
    }

#if ZORVANE_HAS_GAME
    // The score server: --scores-url (kept for later runs) or the stored one; read with the store open.
    void startScoresClient() {
        if (!options_.scoresUrl.empty()) Keys::ScoresUrl.set(options_.scoresUrl);
        const std::string url = Keys::ScoresUrl.get();
        if (url.empty()) return;
        if (!host::isScoresUrl(url)) {
            ZLOG_WARN("scores", "the stored score server '%s' is not an http(s) address; scores stay local",
                      url.c_str());
            return;
        }
        std::string name = Keys::PlayerName.get();
        if (!::scores::isValidName(name)) {
            ZLOG_WARN("scores", "no usable player name (Settings, or --set PlayerName=...); scores go as \"Player\"");
            name = "Player";
        }
        scores_ = std::make_unique<host::scores::ScoresClient>(url, options_.app.dataDir + "scores-queue", name);
        scores_->setLocalBoard([] {
            std::vector<OnlineScores::Entry> out;
            int64_t rank = 0;
            for (const auto& e : host::localBestScores(10)) out.push_back({++rank, "This computer", e.score});
            return out;
        });
        OnlineScores::setBackend(scores_.get());
        if (!recorder_) startRecording();
    }
#endif

    void beforeFrame(long frame) {
        zen::Director* director = zen::Director::getInstance();
        if (recorder_)
            if (zen::GLView* view = director->getOpenGLView(); view && view->getInputRouter())
                recorder_->attach(*view->getInputRouter());
        if (!script_.events().empty())
            if (zen::GLView* view = director->getOpenGLView(); view && view->getInputRouter())
                script_.inject(frame, *view->getInputRouter());
        trace_.checkScene(false);
    }

    void afterDraw(long frame) {
        if (recorder_) recorder_->afterDraw(zen::Director::getInstance()->getDeltaTime());
        // A new scene exists before the old one is destroyed, so a change always shows as a new pointer.
        trace_.checkScene(false);
        if (!options_.screenshotFile.empty() && options_.app.maxFrames > 0 && frame == options_.app.maxFrames)
            captured_ = host::saveFramebufferPNG(options_.screenshotFile);
        const host::FrameCapture& frames = options_.frameCapture;
        if (frames.wants(frame)) {
            if (host::saveFramebufferPNG(frames.fileFor(frame))) {
                ++framesSaved_;
            } else if (!frameSaveFailed_) {  // once: a full disk would say it every frame
                ZLOG_ERROR("host", "cannot save frame %ld to %s", frame, frames.fileFor(frame).c_str());
                frameSaveFailed_ = true;
            }
        }
    }

    void beforeShutdown() {
        if (recorder_) recorder_->detach();  // the view and its input router go with the shutdown
        if (!options_.screenshotFile.empty() && !captured_) {
            // Quit before a known last frame: draw the screen as it stands once more.
            zen::Director::getInstance()->drawFrame(0);
            captured_ = host::saveFramebufferPNG(options_.screenshotFile);
        }
        if (!options_.dumpFile.empty()) dumped_ = host::writeDump(options_.dumpFile, app_->getFrameNumber());
    }

    const host::Options& options_;
    zen::Application* app_;
    host::InputScript& script_;
    host::Trace trace_;
    std::unique_ptr<host::replay::ReplayRecorder> recorder_;
    std::unique_ptr<host::scores::ScoresClient> scores_;
    long framesSaved_ = 0;
    bool frameSaveFailed_ = false;
    bool replayWritten_;
    bool captured_ = false;
    bool dumped_ = true;
};

// The command line parsed, or the exit code of a refused one (or of --help) in `exitCode`.
bool parseOrExit(int argc, char** argv, host::Options& options, int& exitCode) {
    host::ParseResult parsed = host::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "zorvane: " << parsed.error << "\n";
        if (parsed.unknownOption)
            std::cerr << "\n" << usageText();
        else
            std::cerr << "Try 'zorvane --help'.\n";
        exitCode = 2;
        return false;
    }
    if (parsed.options.help) {
        std::cout << usageText();
        exitCode = 0;
        return false;
    }
    options = parsed.options;
    return true;
}

// Assets there, outputs writable, the data folder resolved: 0, else the exit code (said on stderr).
int checkRunnable(host::Options& options, const zen::AppDescription& described) {
    if (!hasAssets(options.app.assetDir)) {
        std::cerr << "zorvane: the game's pictures and sounds are missing: "
                  << (options.app.assetDir.empty() ? std::string("no asset folder was found")
                                                   : "no files in " + options.app.assetDir)
                  << "\nReinstall the game, or point ZORVANE_ASSET_DIR at its asset folder.\n";
        return 1;
    }
    for (const std::string* out :
         {&options.dumpFile, &options.screenshotFile, &options.traceFile, &options.replayOut}) {
        std::string why;
        if (!out->empty() && !canWriteFile(*out, out == &options.screenshotFile || out == &options.replayOut, why)) {
            std::cerr << "zorvane: cannot write " << *out << ": " << why << "\n";
            return 2;
        }
    }
    if (options.app.dataDir.empty()) options.app.dataDir = zen::Application::defaultDataDir(described.dataFolderName);
    options.app.dataDir = zen::Application::absoluteDir(options.app.dataDir);
    return 0;
}

#if ZORVANE_HAS_GAME
// --leaderboard: the local board of the data folder, unless a running game holds it.
int printLocalLeaderboard(const host::Options& options) {
    zen::DataFolderLock lock;
    if (lock.acquire(options.app.dataDir) == zen::DataFolderLock::Result::HeldByAnother) {
        std::cerr << "zorvane: the game is already running with the data folder " << options.app.dataDir
                  << "; close it first.\n";
        return 1;
    }
    if (!zen::SettingsStore::instance().open(options.app.dataDir + "settings.db")) return 1;
    const int rc = host::printLeaderboard(std::cout);
    zen::SettingsStore::instance().close();
    return rc;
}

// The game with its first scene, host methods and plug-ins; null (said on stderr) for an unknown scene.
zen::Application* prepareGame(const host::Options& options) {
    if (!GameApp::selectStartScene(options.startScene)) {
        std::cerr << "zorvane: unknown scene " << options.startScene << "; known scenes:";
        for (const std::string& name : GameApp::startSceneNames()) std::cerr << " " << name;
        std::cerr << "\n";
        return nullptr;
    }
    host::registerHostMethods();
    host::installPlugins(options.demoAds);
    return zorvaneAppInit(nullptr);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef ZORVANE_SANITIZE_BUILD
    host::sanitizer::pinGLDrivers();
#endif
    host::Options options;
    if (int exitCode = 0; !parseOrExit(argc, argv, options, exitCode)) return exitCode;
    options.app.assetDir = findAssetDir();
#if ZORVANE_HAS_GAME
    const zen::AppDescription described = GameApp::description();
#else
    const zen::AppDescription described = PlaceholderApp::description();
#endif
    // Early, so the lines of the command line's own work obey the level too.
    zen::applyLogLevelFromEnvironment(described.logLevelVariable.c_str());
    if (const int rc = checkRunnable(options, described); rc != 0) return rc;
    host::setOptions(options);

    host::InputScript script;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!script.load(options.inputFile, error)) {
            std::cerr << "zorvane: " << error << "\n";
            return 2;
        }
    }

#if ZORVANE_HAS_GAME
    if (options.printLeaderboard) return printLocalLeaderboard(options);
    zen::Application* app = prepareGame(options);
    if (!app) return 2;
#else
    if (options.printLeaderboard || !options.startScene.empty() || options.demoAds)
        std::cerr << "zorvane: --leaderboard, --scene and --demo-ads need the game module\n";
    static PlaceholderApp placeholder;
    zen::Application* app = &placeholder;
#endif

    // Boxes show over the scene in a window and in headless runs alike, so screenshots hold them.
    zen::installMessageBoxOverlay();
    HostSession session(options, app, script);
    if (!session.openOutputs()) return 2;
    app->setHooks(session.hooks());
    return session.finish(app->run(options.app));
}
