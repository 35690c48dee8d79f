// Application — boots the engine services around the game's launch hook and runs the frame loop.
//
// Boot order: writable directory, settings store, search path, audio, GL context attributes and
// view options, then the game's onLaunched(), which normally creates the view. Shutdown undoes it
// in reverse so a test process can boot many apps one after another. SDL itself belongs to the
// process owner (the host's main, the test runner): each backend starts and stops only its own
// subsystem, and the owner calls SDL_Quit once at the very end.
#include "engine/platform/Application.h"

#include <SDL.h>
#include <malloc.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/render/ShaderWarmUp.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace zen {

namespace {
const char* kTag = "Application";
Application* g_instance = nullptr;

}  // namespace

// Paths the game writes are read back through the search path, which does not resolve a relative
// name against the working folder; an absolute folder makes both ends agree.
std::string Application::absoluteDir(const std::string& dir) {
    std::error_code ec;
    std::string out = dir;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    if (!ec) out = absolute.lexically_normal().string();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

// XDG asks to ignore a relative XDG_DATA_HOME.
std::string Application::defaultDataDir(const std::string& folderName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + folderName;
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = getpwuid(getuid())) homeDir = pw->pw_dir ? pw->pw_dir : "";
    }
    if (homeDir.empty()) homeDir = ".";
    return homeDir + "/.local/share/" + folderName;
}

Application::Application(AppDescription description) : description_(std::move(description)) {
    if (g_instance) ZLOG_ERROR(kTag, "a second Application was made; the newest one is the instance");
    g_instance = this;
    if (!description_.logLevelVariable.empty()) applyLogLevelFromEnvironment(description_.logLevelVariable.c_str());
}

const AppDescription& Application::currentDescription() {
    static const AppDescription defaults;
    return g_instance ? g_instance->description_ : defaults;
}

Application::~Application() {
    if (booted_) shutdown();
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() {
    return g_instance;
}

bool Application::boot(const AppOptions& options) {
    if (booted_) shutdown();
    // Picture buffers (decoded sheets, the GL driver's texture storage) of a megabyte and more come
    // from the system and go back to it when freed. Left to itself the allocator raises that limit
    // after the first big free and keeps later ones in its arenas, the loader thread's among them:
    // each theme change then left tens of megabytes behind.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Fixing that limit also pins the heap's trim limit at 128 kB: the GL driver's per-frame
    // buffers (hundreds of kB while many effects run, as in the speed boost) then shrank and
    // regrew the heap every frame, each time a page-fault storm and a TLB flush of every driver
    // thread — a millisecond of main-thread time in a busy frame. Keep some free heap instead.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    options_ = options;
    frame_ = 0;
    firstFrameShown_ = false;
    inBackground_ = false;

    if (options_.view.title.empty()) options_.view.title = description_.title();
    dataDir_ = absoluteDir(options.dataDir.empty() ? defaultDataDir() : options.dataDir);
    FileUtils& files = FileUtils::instance();
    FileUtils::createDirectories(dataDir_);
    if (folderLock_.acquire(dataDir_) == DataFolderLock::Result::HeldByAnother) {
        // Two copies on one folder would each write their own view of the progress over the other's.
        const std::string line =
            description_.title() + " is already running with the data folder " + dataDir_ + "; close it first.";
        ZLOG_ERROR(kTag, "%s", line.c_str());
        if (options.view.backend != "offscreen")
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, description_.title().c_str(), line.c_str(), nullptr);
        return false;
    }
    files.setWritablePath(dataDir_);
    SettingsStore::instance().open(dataDir_ + "settings.db");

    files.setSearchPaths({});
    if (!options.assetDir.empty()) {
        // Pictures load on the loader thread by full path: a folder relative to the start folder is
        // resolved now, while the start folder is known to be the one meant.
        std::error_code ec;
        std::string assets = options.assetDir;
        const std::filesystem::path absolute = std::filesystem::absolute(assets, ec);
        if (!ec) assets = absolute.lexically_normal().string();
        if (!std::filesystem::is_directory(assets, ec))
            ZLOG_ERROR(kTag, "asset folder %s does not exist", assets.c_str());
        files.addSearchPath(assets);
    }
    if (options_.view.windowClass.empty()) options_.view.windowClass = description_.appId;
    // Only a window shows an icon; a missing picture is said once and the window goes without.
    if (options_.view.backend == "sdl" && options_.view.iconPath.empty() && !description_.windowIcon.empty()) {
        options_.view.iconPath = files.fullPathForFilename(description_.windowIcon);
        if (options_.view.iconPath.empty())
            ZLOG_WARN(kTag, "no window icon: %s is not in the asset folders", description_.windowIcon.c_str());
    }

    const bool headless = options.view.backend == "offscreen";
    AudioEngine::instance().init(options.recordAudio || headless ? "record" : "sdl");

    if (hooks_.beforeLaunch) hooks_.beforeLaunch();

    initGLContextAttrs();
    GLView::setDefaultOptions(options_.view);
    Director* director = Director::getInstance();
    booted_ = true;  // from here on shutdown() has something to undo
    if (!onLaunched()) {
        ZLOG_ERROR(kTag, "the launch hook failed");
        return false;
    }
    if (!director->getOpenGLView()) {
        ZLOG_WARN(kTag, "the launch hook made no GL view; making one");
        GLView* view = GLView::create(options_.view.title);
        if (!view) return false;
        director->setOpenGLView(view);
    }
    director->setRenderingEnabled(options.render);
    if (InputRouter* router = director->getOpenGLView()->getInputRouter())
        router->setFocusHandler([this](bool foreground) { setForeground(foreground); });
    return true;
}

void Application::setForeground(bool foreground) {
    if (foreground == !inBackground_) return;
    inBackground_ = !foreground;
    if (foreground)
        onEnterForeground();
    else
        onEnterBackground();
}

void Application::stepFrame(float dt) {
    const auto began = std::chrono::steady_clock::now();
    ++frame_;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (view && !view->pollEvents()) director->end();
    director->drawFrame(dt);
    SettingsStore::instance().retryPendingWrites();  // what the file refused earlier, without waiting
    if (hooks_.afterDraw) hooks_.afterDraw(frame_);
    if (view && director->isRenderingEnabled() && director->isAnimating()) {
        view->swapBuffers();
        // Start-up benchmarks wait for this line (the log level at info) to time the first frame.
        if (!firstFrameShown_) {
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            ZLOG_INFO(kTag, "first frame shown (frame %ld, %.1f ms of CPU)", frame_,
                      double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
            ShaderWarmUp::widen();
        } else {
            noteFrameShown(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        }
        firstFrameShown_ = true;
    }
}

// Start-up benchmarks read this line too: a frame after the first that stalls (a shader built at
// its first draw, a picture decoded on the spot) is what a player sees as a stutter.
void Application::noteFrameShown(double workMs) {
    constexpr int kEarlyFrames = 30;
    if (earlyFramesShown_ >= kEarlyFrames) return;
    ++earlyFramesShown_;
    if (workMs > slowestEarlyFrameMs_) {
        slowestEarlyFrameMs_ = workMs;
        slowestEarlyFrame_ = frame_;
    }
    if (earlyFramesShown_ == kEarlyFrames)
        ZLOG_INFO(kTag, "the %d frames after the first: the slowest took %.1f ms (frame %ld)", kEarlyFrames,
                  slowestEarlyFrameMs_, slowestEarlyFrame_);
}

int Application::run(const AppOptions& options) {
    if (!boot(options)) {
        shutdown();
        return 1;
    }
    Director* director = Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    // Headless runs on the manual clock go as fast as they can; everything else keeps real time.
    const bool pace = options.fixedDt <= 0 || options.view.backend != "offscreen";
    while (true) {
        const Uint64 start = SDL_GetPerformanceCounter();
        double dt = options.fixedDt > 0 ? options.fixedDt : static_cast<double>(start - last) / frequency;
        last = start;
        if (hooks_.beforeFrame) hooks_.beforeFrame(frame_ + 1);
        stepFrame(static_cast<float>(dt));
        if (director->isQuitRequested()) break;
        if (options.maxFrames > 0 && frame_ >= options.maxFrames) break;
        if (pace) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
            const double wait = director->getAnimationInterval() - spent;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    if (hooks_.beforeShutdown) hooks_.beforeShutdown();
    shutdown();
    return 0;
}

void Application::shutdown() {
    if (!booted_) return;
    booted_ = false;
    Director::getInstance()->reset();
    AudioEngine::instance().shutdown();
    SettingsStore::instance().close();
    folderLock_.release();
}

}  // namespace zen
