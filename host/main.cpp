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
ZORVANE_SANITIZER_DEFAULTS
#endif

namespace {

#if !ZORVANE_HAS_GAME
// Stands in until the game module exists: a view and a plain coloured scene.
class PlaceholderApp : public zen::Application {
public:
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
    if (const char* env = std::getenv("ZORVANE_ASSET_DIR"); env && *env) return env;
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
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

}  // namespace

int main(int argc, char** argv) {
#ifdef ZORVANE_SANITIZE_BUILD
    host::sanitizer::pinGLDrivers();
#endif
    host::ParseResult parsed = host::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "zorvane: " << parsed.error << "\n";
        if (parsed.unknownOption)
            std::cerr << "\n" << host::usage("zorvane");
        else
            std::cerr << "Try 'zorvane --help'.\n";
        return 2;
    }
    host::Options options = parsed.options;
    if (options.help) {
        std::cout << host::usage("zorvane");
        return 0;
    }
    options.app.assetDir = findAssetDir();
#if ZORVANE_HAS_GAME
    const zen::AppDescription described = GameApp::description();
#else
    const zen::AppDescription described = PlaceholderApp::description();
#endif
    // Early, so the lines of the command line's own work obey the level too.
    zen::applyLogLevelFromEnvironment(described.logLevelVariable.c_str());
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
    if (options.printLeaderboard) {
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
    if (!GameApp::selectStartScene(options.startScene)) {
        std::cerr << "zorvane: unknown scene " << options.startScene << "; known scenes:";
        for (const std::string& name : GameApp::startSceneNames()) std::cerr << " " << name;
        std::cerr << "\n";
        return 2;
    }
    host::registerHostMethods();
    host::installPlugins(options.demoAds);
    zen::Application* app = zorvaneAppInit(nullptr);
#else
    if (options.printLeaderboard || !options.startScene.empty() || options.demoAds)
        std::cerr << "zorvane: --leaderboard, --scene and --demo-ads need the game module\n";
    static PlaceholderApp placeholder;
    zen::Application* app = &placeholder;
#endif

    // Boxes show over the scene in a window and in headless runs alike, so screenshots hold them.
    zen::installMessageBoxOverlay();

    host::Trace trace;
    if (!options.traceFile.empty() && !trace.open(options.traceFile, [app] { return app->getFrameNumber(); })) return 2;

    const host::FrameCapture& frames = options.frameCapture;
    if (frames.enabled()) {
        std::error_code ec;
        std::filesystem::create_directories(frames.dir, ec);
        if (!std::filesystem::is_directory(frames.dir, ec)) {
            std::cerr << "zorvane: cannot make the frames folder " << frames.dir << "\n";
            return 2;
        }
    }
    long framesSaved = 0;
    bool frameSaveFailed = false;

    // Finished games are recorded only when something wants them: a replay file or a score server.
    std::unique_ptr<host::replay::ReplayRecorder> recorder;
    std::unique_ptr<host::scores::ScoresClient> scores;
    bool replayWritten = options.replayOut.empty();
    auto startRecording = [&] {
        recorder = std::make_unique<host::replay::ReplayRecorder>([&](const host::replay::Replay& replay) {
            if (!options.replayOut.empty()) replayWritten = host::replay::writeFile(options.replayOut, replay);
#if ZORVANE_HAS_GAME
            if (scores) scores->submit(host::replay::encode(replay), replay.claimedScore, Keys::PlayerName.get());
#endif
        });
        recorder->setDemoAds(options.demoAds);
    };
    if (!options.replayOut.empty()) startRecording();
#if ZORVANE_HAS_GAME
    // The score server: --scores-url (kept for later runs) or the stored one; read with the store open.
    auto startScoresClient = [&] {
        if (!options.scoresUrl.empty()) Keys::ScoresUrl.set(options.scoresUrl);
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
        scores = std::make_unique<host::scores::ScoresClient>(url, options.app.dataDir + "scores-queue", name);
        scores->setLocalBoard([] {
            std::vector<OnlineScores::Entry> out;
            int64_t rank = 0;
            for (const auto& e : host::localBestScores(10)) out.push_back({++rank, "This computer", e.score});
            return out;
        });
        OnlineScores::setBackend(scores.get());
        if (!recorder) startRecording();
    };
#endif

    bool captured = false;
    bool dumped = true;
    zen::Application::Hooks hooks;
    hooks.beforeLaunch = [&] {
        for (const host::Setting& s : options.settings) host::storeSetting(s);
#if ZORVANE_HAS_GAME
        startScoresClient();
#endif
    };
    hooks.beforeFrame = [&](long frame) {
        zen::Director* director = zen::Director::getInstance();
        if (recorder)
            if (zen::GLView* view = director->getOpenGLView(); view && view->getInputRouter())
                recorder->attach(*view->getInputRouter());
        if (!script.events().empty())
            if (zen::GLView* view = director->getOpenGLView(); view && view->getInputRouter())
                script.inject(frame, *view->getInputRouter());
        trace.checkScene(false);
    };
    hooks.afterDraw = [&](long frame) {
        if (recorder) recorder->afterDraw(zen::Director::getInstance()->getDeltaTime());
        // A new scene exists before the old one is destroyed, so a change always shows as a new pointer.
        trace.checkScene(false);
        if (!options.screenshotFile.empty() && options.app.maxFrames > 0 && frame == options.app.maxFrames)
            captured = host::saveFramebufferPNG(options.screenshotFile);
        if (frames.wants(frame)) {
            if (host::saveFramebufferPNG(frames.fileFor(frame))) {
                ++framesSaved;
            } else if (!frameSaveFailed) {  // once: a full disk would say it every frame
                ZLOG_ERROR("host", "cannot save frame %ld to %s", frame, frames.fileFor(frame).c_str());
                frameSaveFailed = true;
            }
        }
    };
    hooks.beforeShutdown = [&] {
        if (recorder) recorder->detach();  // the view and its input router go with the shutdown
        if (!options.screenshotFile.empty() && !captured) {
            // Quit before a known last frame: draw the screen as it stands once more.
            zen::Director::getInstance()->drawFrame(0);
            captured = host::saveFramebufferPNG(options.screenshotFile);
        }
        if (!options.dumpFile.empty()) dumped = host::writeDump(options.dumpFile, app->getFrameNumber());
    };
    app->setHooks(hooks);

    int rc = app->run(options.app);
#if ZORVANE_HAS_GAME
    OnlineScores::setBackend(nullptr);
#endif
    recorder.reset();
    scores.reset();  // unsent games are on disk for the next run
    // An output that could not be written fails the run, whichever it is.
    const bool traced = trace.close();
    if (frames.enabled()) ZLOG_INFO("host", "saved %ld frames in %s", framesSaved, frames.dir.c_str());
    SDL_Quit();  // the process owns SDL; the app only stopped the subsystems it started
    if (!options.screenshotFile.empty() && !captured && rc == 0) rc = 1;
    if (!dumped && rc == 0) rc = 1;
    if ((!traced || frameSaveFailed) && rc == 0) rc = 1;
    if (!replayWritten && rc == 0) rc = 1;
    return rc;
}
