// zorvane_reliability — the game run in-process for a long time, with checks after every frame.
//
//   zorvane_reliability monkey [--seed S] [--frames N]   random touches, swipes, keys and button presses
//   zorvane_reliability soak [--seconds S]               climbing with revivals for S seconds of game time
//
// Exit 0 when every check held; the seed is printed first so a failure replays exactly.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "GameApp.h"
#include "HelloWorldScene.h"
#include "driver/AppDriver.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "game/CourseAccounting.h"
#include "host/SanitizerSupport.h"

#ifdef ZORVANE_SANITIZE_BUILD
ZORVANE_SANITIZER_DEFAULTS
#endif

namespace {

using zen::Vec2;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kW = 2048, kH = 1536;

// The report goes to stdout; the engine's log lines go to stderr (and through the recorder into the
// checks), as do sanitizer reports.
FILE* report = stdout;
#define say(...) (std::fprintf(report, __VA_ARGS__), std::fflush(report))

double residentMB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// Bytes handed out by malloc and not freed yet: the game's own memory, without the GL driver's
// buffers, which come and go with drawing.
double heapMB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

HelloWorld* gameLayer() {
    zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (zen::Node* child : scene->getChildren())
        if (auto* g = dynamic_cast<HelloWorld*>(child)) return g;
    return nullptr;
}

int countNodes(const zen::Node* node) {
    int n = 1;
    for (const zen::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}

struct Failures {
    int count = 0;
    void add(long frame, const std::string& what) {
        if (++count <= 20) say("FAIL at frame %ld: %s\n", frame, what.c_str());
    }
};

// Errors in the log since the last look; each one is a failure (the game logs errors only for
// faults: a missing file, a bad value, a store it cannot use).
void takeErrors(zen::test::AppDriver& driver, long frame, Failures& fail) {
    for (const auto& line : driver.logs()) {
        if (line.level != zen::LogLevel::Error) continue;
        std::string where;
        if (zen::Scene* scene = zen::Director::getInstance()->getRunningScene())
            for (zen::Node* n : scene->getChildren()) where += std::string(" ") + typeid(*n).name();
        fail.add(frame, "error line: " + line.text() + " (on" + where + ")");
    }
    driver.clearRecords();
}

// Every frame is drawn, as on a player's screen (pages wait for blurred snapshots that only drawing
// makes), into a small frame so that software rendering keeps up.
std::unique_ptr<zen::test::AppDriver> boot(GameApp& app) {
    GameApp::selectStartScene("default");
    zen::test::DriverOptions o;
    o.render = true;
    o.frameWidth = 320;
    o.frameHeight = 240;
    o.beforeLaunch = [] {
        zen::SettingsStore::instance().setIntegerForKey("FirstGame", 1);
        zen::SettingsStore::instance().setIntegerForKey("LastYear", 9999);
    };
    return std::make_unique<zen::test::AppDriver>(app, o);
}

// From whatever screen the game is on, a fresh game within a few seconds: through the buttons a
// player would press (close an alert, back out of a menu page, play; retry, resume then retry, home,
// revive in a game). The menu's exit "Yes" is never pressed.
bool reachNewGame(zen::test::AppDriver& driver) {
    const HelloWorld* before = gameLayer();
    zen::Director::getInstance()->setRenderingEnabled(true);
    // Keys the monkey pressed may have left the focus ring on a button that Enter would press.
    if (auto* view = zen::Director::getInstance()->getOpenGLView())
        if (auto* router = view->getInputRouter()) router->focus().clear();  // the pages wait for a blurred snapshot
    // Back pressed while an alert is open stacks another, and each "No" takes one away: a monkey that
    // pressed back a hundred times left a hundred alerts.
    for (size_t open = driver.findNodes("alert").size(), presses = 0; open > 0 && presses < 1000; ++presses) {
        driver.pressButton("no");
        for (int i = 0; i < 2; ++i) driver.advance(kFrame);
        const size_t now = driver.findNodes("alert").size();
        if (now >= open) break;  // not a "No" that closes it: the cycle below tries the rest
        open = now;
    }
    static const char* buttons[] = {"no", "back", "Back.PNG", "Play.PNG", "yes", "resume", "retry", "home", "revive"};
    constexpr int kButtons = sizeof buttons / sizeof buttons[0];
    for (int tries = 0; tries < 64; ++tries) {
        // A message box takes the first tap; a button hidden under a page takes the press and does
        // nothing: each button gets its turn.
        const zen::Node* box = zen::Director::getInstance()->getOverlayNode();
        if (box && box->isVisible() && tries % kButtons == 0) driver.pressKey(zen::KeyCode::Enter);
        driver.pressButton(buttons[tries % kButtons]);
        for (int i = 0; i < 30; ++i) driver.advance(kFrame);
        HelloWorld* now = gameLayer();
        if (now && now != before && now->world) return true;
    }
    return false;
}

std::string formatState(const HelloWorld* g) {
    return zen::formatString(
        " (stopped %d, lives %d, actions %zu, overlay %p, input locked %d, paused menu %s, message '%s')",
        g->gameStopped, g->lives, g->getNumberOfRunningActions(), static_cast<const void*>(g->overlayLayer),
        g->inputLocked, zen::Director::getInstance()->getRunningScene()->getChildByName("pauseMenu") ? "yes" : "no",
        g->messageLabel ? g->messageLabel->getString().c_str() : "");
}

// Checks that hold on every frame of play.
void checkWorld(long frame, Failures& fail) {
    HelloWorld* g = gameLayer();
    if (!g || !g->world || !g->scrollLayer) return;
    const int have = g->world->GetBodyCount(), want = gameplay::expectedBodies(g);
    if (have != want)
        fail.add(frame, "the world holds " + std::to_string(have) + " bodies, the course accounts for " +
                            std::to_string(want));
    if (!gameplay::pairedBothWays(g)) fail.add(frame, "a course item and its body do not point at each other");
}

int monkey(unsigned seed, long frames) {
    say("monkey: seed %u, %ld frames (replay: zorvane_reliability monkey --seed %u --frames %ld)\n", seed, frames, seed,
        frames);
    GameApp app;
    auto driver = boot(app);
    if (!driver->booted()) {
        say("the game did not boot\n");
        return 2;
    }
    std::mt19937 rng(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const zen::KeyCode keys[] = {zen::KeyCode::Left,  zen::KeyCode::Right, zen::KeyCode::Up,   zen::KeyCode::Down,
                                 zen::KeyCode::A,     zen::KeyCode::D,     zen::KeyCode::Back, zen::KeyCode::Space,
                                 zen::KeyCode::Enter, zen::KeyCode::Menu};
    struct Finger {
        bool down = false;
        Vec2 at, velocity;
        int left = 0;  // frames until it lifts
    };
    Finger fingers[5];
    bool keyDown[10] = {};
    Failures fail;
    double warmMB = 0, peakMB = 0;
    // The first half warms up: the GL driver's shader variants and the scenes' sheets and caches
    // fill as each scene and state is first met, then stay.
    const long warmUp = frames / 2, reachEvery = std::max(2000L, frames / 20);
    int reached = 0;
    for (long frame = 1; frame <= frames; ++frame) {
        // Touches: taps, holds and swipes, up to five fingers at once.
        for (int id = 0; id < 5; ++id) {
            Finger& f = fingers[id];
            if (!f.down && chance(0.02)) {
                f.down = true;
                f.at = Vec2(uniform(0, kW), uniform(0, kH));
                f.velocity = chance(0.4) ? Vec2(uniform(-60, 60), uniform(-60, 60)) : Vec2();
                f.left = chance(0.5) ? 1 + static_cast<int>(rng() % 4) : static_cast<int>(rng() % 240);
                driver->touchDown(id, f.at);
            } else if (f.down && --f.left <= 0) {
                f.down = false;
                driver->touchUp(id, f.at);
            } else if (f.down && f.velocity != Vec2()) {
                f.at = f.at + f.velocity;
                driver->touchMove(id, f.at);
            }
        }
        // Keys, held for random spells.
        for (int k = 0; k < 10; ++k) {
            if (chance(keyDown[k] ? 0.05 : 0.004)) {
                keyDown[k] = !keyDown[k];
                keyDown[k] ? driver->keyDown(keys[k]) : driver->keyUp(keys[k]);
            }
        }
        // Now and then a button of the screen, as a player aiming at it would.
        if (chance(0.003)) {
            static const char* buttons[] = {"retry",          "pause",        "resume",       "home",
                                            "revive",         "yes",          "no",           "tezzButton",
                                            "magnetButton",   "Music_On",     "Music_Off",    "Ball_Sound_On",
                                            "Ball_Sound_Off", "Play.PNG",     "Settings.PNG", "Ball.PNG",
                                            "Board.PNG",      "Powerups.PNG", "back",         "left",
                                            "right",          "unlock",       "share",        "Magnet",
                                            "Tezz",           "magnets5",     "tezz10",       "Reset",
                                            "About"};
            driver->pressButton(buttons[rng() % (sizeof buttons / sizeof buttons[0])]);
        }
        driver->advance(kFrame);
        checkWorld(frame, fail);
        takeErrors(*driver, frame, fail);
        if (frame % reachEvery == 0) {
            for (int id = 0; id < 5; ++id)
                if (fingers[id].down) driver->touchUp(id, fingers[id].at), fingers[id].down = false;
            for (int k = 0; k < 10; ++k)
                if (keyDown[k]) driver->keyUp(keys[k]), keyDown[k] = false;
            if (reachNewGame(*driver)) {
                ++reached;
            } else {
                std::string screen;
                if (zen::Scene* scene = zen::Director::getInstance()->getRunningScene())
                    for (zen::Node* n : scene->getChildren()) {
                        screen += " " + (n->getName().empty() ? std::string(typeid(*n).name()) : n->getName()) + "[";
                        for (zen::Node* c : n->getChildren()) screen += " " + c->getName();
                        screen += " ]";
                    }
                for (const char* b : {"home", "retry", "revive", "resume", "gameOverPage", "revivalScreen"})
                    for (zen::Node* n : driver->findNodes(b))
                        screen += zen::formatString(" %s(visible %d at %.0f,%.0f)", b, n->isVisible(),
                                                    driver->worldCentre(*n).x, driver->worldCentre(*n).y);
                screen += zen::formatString(" boxes %zu", driver->messageBoxes().size());
                for (zen::Node* n : driver->findNodes("Menu"))
                    if (auto* m = dynamic_cast<zen::Menu*>(n))
                        screen += zen::formatString(" Menu(enabled %d, visible %d, running %d)", m->isEnabled(),
                                                    m->isVisible(), m->isRunning());
                if (auto* view = zen::Director::getInstance()->getOpenGLView())
                    if (auto* router = view->getInputRouter())
                        screen += zen::formatString(" touches held %zu", router->activeTouches().size());
                const HelloWorld* g = gameLayer();
                fail.add(frame, "no new game could be reached from this screen:" + screen +
                                    (g ? formatState(g) : std::string(" (no game layer)")));
            }
            takeErrors(*driver, frame, fail);
        }
        if (frame % 500 == 0) {
            const double mb = residentMB();
            if (frame <= warmUp)
                warmMB = std::max(warmMB, mb);
            else
                peakMB = std::max(peakMB, mb);
        }
        if (std::getenv("MONKEY_MEMORY") && frame % 500 == 0)
            say("  frame %ld: %.1f MB, %zu textures, %zu sheets\n", frame, residentMB(),
                zen::TextureCache::instance().getTextureCount(),
                zen::SpriteFrameCache::instance().getLoadedSheets().size());
        if (frame % 50000 == 0) {
            say("  frame %ld: %.1f MB resident\n", frame, residentMB());
        }
    }
    const double growth = std::max(0.0, peakMB - warmMB);
    say("monkey: %ld frames, %d new games reached, memory %.1f MB after warm-up, peak %.1f MB (+%.1f)\n", frames,
        reached, warmMB, peakMB, growth);
    // Only a run long enough for its first half to be past the driver's warm-up is judged.
    if (frames >= 100000 && growth > 32)
        fail.add(frames, zen::formatString("memory grew %.1f MB after warm-up", growth));
    say("monkey: %s (%d failures)\n", fail.count ? "FAILED" : "ok", fail.count);
    return fail.count ? 1 : 0;
}

// An hour of climbing: both halves held, let go and pressed again every few seconds, the revival
// taken whenever it is offered. At each return to theme 1 the scene's nodes, the world's bodies, the
// cached textures and the registered sheets are counted and must not grow from one cycle to the next.
int soak(double seconds) {
    const long frames = static_cast<long>(seconds * 60);
    say("soak: %.0f s of game time, %ld frames\n", seconds, frames);
    GameApp app;
    auto driver = boot(app);
    if (!driver->booted()) {
        say("the game did not boot\n");
        return 2;
    }
    Failures fail;
    struct Census {
        int nodes, bodies;
        size_t textures, sheets;
        double mb, heapMB;
    };
    std::vector<Census> atThemeOne;
    int lastTheme = 1, cycles = 0, revivals = 0, newGames = 0;
    bool left = false, right = false;
    long releasedAt = 0;
    auto hold = [&](bool l, bool r) {
        const Vec2 lp(0.25f * kW, 0.5f * kH), rp(0.75f * kW, 0.5f * kH);
        if (l != left) l ? driver->touchDown(11, lp) : driver->touchUp(11, lp);
        if (r != right) r ? driver->touchDown(12, rp) : driver->touchUp(12, rp);
        left = l;
        right = r;
    };
    for (long frame = 1; frame <= frames; ++frame) {
        HelloWorld* g = gameLayer();
        if (g && g->gameStopped) {
            hold(false, false);
            if (driver->pressButton("revive"))
                ++revivals;
            else if (driver->findNode("home") && driver->pressButton("home"))
                ++newGames;
        } else if (!g) {
            // The splash and the menu: a tap skips the splash, Play starts the next game.
            if (frame % 30 == 0 && !driver->pressButton("Play.PNG")) driver->tap(Vec2(kW / 2, 0.9f * kH));
        } else if (g) {
            const bool waiting = g->messageLabel && g->messageLabel->getString() == "Touch to Continue";
            if ((left || right) && (waiting || frame - releasedAt >= 360)) {
                hold(false, false);
                releasedAt = frame;
            } else if (waiting && frame - releasedAt >= 2) {
                driver->tap(Vec2(kW / 2, 0.5f * kH), 13);  // a lost ball waits: the centre line steers nothing
            } else if (frame - releasedAt >= 2) {
                hold(true, true);
            }
        }
        // Drawing is off while the board climbs (an hour of software rendering would take hours);
        // the revival screen needs its blurred snapshot, which only drawing makes.
        zen::Director::getInstance()->setRenderingEnabled(g && (g->gameStopped || g->lives <= 0));
        driver->advance(kFrame);
        checkWorld(frame, fail);
        takeErrors(*driver, frame, fail);
        g = gameLayer();
        if (g && g->theme != lastTheme) {
            if (g->theme == 1 && lastTheme != 1) {
                ++cycles;
                zen::TextureCache::instance().removeUnusedTextures();
                const Census c{countNodes(zen::Director::getInstance()->getRunningScene()),
                               g->world->GetBodyCount(),
                               zen::TextureCache::instance().getTextureCount(),
                               zen::SpriteFrameCache::instance().getLoadedSheets().size(),
                               residentMB(),
                               heapMB()};
                say("  theme 1 again (cycle %d, frame %ld): %d nodes, %d bodies, %zu textures, %zu sheets, "
                    "%.1f MB resident, %.1f MB heap in use\n",
                    cycles, frame, c.nodes, c.bodies, c.textures, c.sheets, c.mb, c.heapMB);
                if (!atThemeOne.empty()) {
                    // Against the most any earlier cycle held: a theme's preload may be in flight at
                    // the moment of counting (a few textures), but nothing may pile up cycle on cycle.
                    Census most = atThemeOne.front();
                    for (const Census& e : atThemeOne) {
                        most.nodes = std::max(most.nodes, e.nodes);
                        most.bodies = std::max(most.bodies, e.bodies);
                        most.textures = std::max(most.textures, e.textures);
                        most.sheets = std::max(most.sheets, e.sheets);
                    }
                    const Census& first = atThemeOne.front();
                    if (c.heapMB - first.heapMB > 5)
                        fail.add(frame, zen::formatString("the heap grew %.1f MB since the first cycle",
                                                          c.heapMB - first.heapMB));
                    if (c.textures > most.textures + 4 || c.sheets > most.sheets + 2 || c.nodes > most.nodes + 50 ||
                        c.bodies > most.bodies + 5)
                        fail.add(frame, "textures, sheets, nodes or bodies pile up from cycle to cycle");
                }
                atThemeOne.push_back(c);
            }
            lastTheme = g->theme;
        }
    }
    hold(false, false);
    say("soak: %ld frames, %d theme cycles, %d revivals, %d new games, %.1f MB at the end\n", frames, cycles, revivals,
        newGames, residentMB());
    if (frames >= 60 * 600 && cycles < 1) fail.add(frames, "not one theme cycle in the whole run");
    say("soak: %s (%d failures)\n", fail.count ? "FAILED" : "ok", fail.count);
    return fail.count ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef ZORVANE_SANITIZE_BUILD
    host::sanitizer::pinGLDrivers();
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s monkey [--seed S] [--frames N] | soak [--seconds S]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    unsigned seed = std::random_device{}();
    long frames = 20000;
    double seconds = 3600;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        char* end = nullptr;
        if (opt == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], &end, 10));
        else if (opt == "--frames")
            frames = std::strtol(argv[i + 1], &end, 10);
        else if (opt == "--seconds")
            seconds = std::strtod(argv[i + 1], &end);
        if (!end || *end || frames < 1 || seconds <= 0) {
            std::fprintf(stderr, "bad value for %s: %s\n", opt.c_str(), argv[i + 1]);
            return 2;
        }
    }
    if (mode == "monkey") return monkey(seed, frames);
    if (mode == "soak") return soak(seconds);
    std::fprintf(stderr, "unknown mode %s (monkey or soak)\n", mode.c_str());
    return 2;
}
