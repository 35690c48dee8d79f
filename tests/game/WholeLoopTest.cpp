// The whole app as a player meets it, from a fresh data folder and the normal launch: splash, menu,
// the tutorial game played through with touches, a real game lost ball by ball, Home, the power-up
// shop, the equipment scene and a new game dressed with the board just bought.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EquipmentUpgrade.h"
#include "GameApp.h"
#include "HelloWorldScene.h"
#include "Inventory.h"
#include "MenuScene.h"
#include "PluginServices.h"
#include "Splash.h"
#include "WholeAppFixture.h"
#include "driver/AppDriver.h"
#include "engine/platform/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/storage/SettingsStore.h"
#include "host/HostMethods.h"

namespace {

using zen::Vec2;
using zen::test::runningLayer;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kW = 2048;

/// One price from the inventory file the build generated (what the scenes read).
int generatedPrice(const std::string& key) {
    std::ifstream in(std::string(ZORVANE_ASSET_DIR) + "/inventory.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember(key.c_str()) || !doc[key.c_str()].IsInt()) {
        ADD_FAILURE() << "no integer \"" << key << "\" in the generated inventory.json";
        return -1;
    }
    return doc[key.c_str()].GetInt();
}

class WholeLoopTest : public ::testing::Test {
protected:
    void TearDown() override { whole.shutDown(); }

    bool boot(std::function<void()> beforeLaunch) {
        if (!whole.boot(std::move(beforeLaunch), 1280, 720)) return false;
        step();
        return true;
    }

    zen::test::AppDriver& driver() { return whole.driver(); }
    zen::SettingsStore& store() { return zen::SettingsStore::instance(); }
    void step() { whole.step(); }
    void advanceSeconds(float seconds) { whole.advanceSeconds(seconds); }
    bool runUntil(const std::function<bool()>& done, float seconds) { return whole.runUntil(done, seconds); }
    /// Presses a button of the running scene by name and lets a scene change happen.
    bool press(const std::string& name) {
        const bool found = driver().pressButton(name);
        step();
        return found;
    }
    void tapNode(zen::Node* node) {
        ASSERT_NE(node, nullptr);
        driver().tap(zen::test::AppDriver::worldCentre(*node));
        step();
    }
    /// Holds one or both halves for a while, then lets go.
    void hold(bool left, bool right, float seconds) {
        const Vec2 l(0.25f * kW, 700), r(0.75f * kW, 700);
        if (left) driver().touchDown(11, l);
        if (right) driver().touchDown(12, r);
        advanceSeconds(seconds);
        if (left) driver().touchUp(11, l);
        if (right) driver().touchUp(12, r);
        step();
    }
    /// A game that has finished its intro and takes touches.
    HelloWorld* playableGame(float seconds = 10) {
        HelloWorld* g = nullptr;
        runUntil(
            [&] {
                g = runningLayer<HelloWorld>();
                return g && g->world && !g->inputLocked;
            },
            seconds);
        return g && g->world && !g->inputLocked ? g : nullptr;
    }
    /// Closes an open message box with a tap on an empty spot.
    void closeMessageBox() {
        advanceSeconds(0.4f);
        driver().tap(Vec2(kW / 2, 1000));  // clear of every button
        step();
    }

    zen::test::WholeApp whole;
};

TEST_F(WholeLoopTest, LaunchToAGameWithTheBoardBoughtWithWhatWasGiven) {
    constexpr int kGiven = 30000;  // given before the launch, as --set does
    constexpr int kBoard = 5;
    const int packPrice = generatedPrice("magnets5");
    const int boardPrice = generatedPrice("Board_5");
    ASSERT_GT(packPrice, 0);
    ASSERT_GT(boardPrice, 0);
    ASSERT_LE(packPrice + boardPrice, kGiven);

    // A fresh folder; the first launch's grant is taken as done so the given coins stay, and no
    // daily box covers the scenes.
    if (!boot([] {
            auto& s = zen::SettingsStore::instance();
            s.setIntegerForKey("FirstLaunch", 1);
            s.setIntegerForKey("Ball_1", 1);
            s.setIntegerForKey("Board_1", 1);
            s.setIntegerForKey("LastYear", 9999);
            s.setIntegerForKey("TotalEarnedCoins", kGiven);
        }))
        GTEST_SKIP() << "no offscreen GL context";

    // Launch → splash → menu.
    ASSERT_NE(runningLayer<Splash>(), nullptr);
    EXPECT_EQ(store().getIntegerForKey("FirstGame"), 0);
    ASSERT_TRUE(runUntil([] { return runningLayer<MenuScene>() != nullptr; }, 8));

    // Play: the first game is the tutorial, played through with touches only.
    ASSERT_TRUE(press("Play.PNG"));
    HelloWorld* tutorial = playableGame();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->tutorialActive);
    ASSERT_TRUE(runUntil([&] { return tutorial->instructionStep == 1 && tutorial->instructionHandSprite; }, 4));
    hold(true, false, 2.0f);
    EXPECT_EQ(tutorial->instructionStep, 2);
    hold(false, true, 2.0f);
    EXPECT_EQ(tutorial->instructionStep, 3);
    hold(true, true, 3.5f);
    EXPECT_EQ(tutorial->instructionStep, 4);
    tapNode(tutorial->magnetButton);
    ASSERT_TRUE(runUntil([&] { return tutorial->instructionStep == 5; }, 8));
    tapNode(tutorial->tezzButton);
    ASSERT_TRUE(runUntil([&] { return tutorial->instructionStep == 6; }, 30));
    driver().tap(Vec2(kW / 2, 300));
    step();
    EXPECT_EQ(store().getIntegerForKey("FirstGame"), 1);

    // A real game, lost ball by ball.
    HelloWorld* game = playableGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game, tutorial);
    EXPECT_FALSE(game->tutorialActive);
    // Held on one side, the board tilts until the ball rolls off; a lost ball comes back welded to
    // the board and rolls off again.
    const Vec2 leftHalf(0.25f * kW, 700);
    for (int life = 3; life > 0; --life) {
        SCOPED_TRACE(life);
        driver().touchDown(11, leftHalf);
        ASSERT_TRUE(runUntil([&] { return game->lives < life; }, 40));
        driver().touchUp(11, leftHalf);
        step();
        // A lost ball waits for a touch (on the centre line, clear of the buttons); the game is over
        // after the third.
        if (life > 1) {
            EXPECT_EQ(game->messageLabel->getString(), "Touch to Continue");
            driver().tap(Vec2(kW / 2, 700));
            step();
            EXPECT_EQ(game->messageLabel->getString(), "");
        }
    }
    EXPECT_TRUE(game->gameStopped);
    zen::Node* home = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            for (zen::Node* n : driver().findNodes("home"))
                if (n->getParent() && n->getParent()->getName() == "gameOverMenu") home = n;
            return home != nullptr;
        },
        8));
    advanceSeconds(0.5f);
    tapNode(home);
    ASSERT_NE(runningLayer<MenuScene>(), nullptr);

    // Power-up shop: a 5-magnet pack.
    const int coinsAfterPlay = store().getIntegerForKey("TotalEarnedCoins");
    const int magnetsAfterPlay = store().getIntegerForKey("TotalEarnedMagnets");
    ASSERT_GE(coinsAfterPlay, kGiven);
    ASSERT_TRUE(press("Powerups.PNG"));
    ASSERT_NE(runningLayer<Inventory>(), nullptr);
    ASSERT_TRUE(press("Magnet"));
    ASSERT_TRUE(press("magnets5"));  // the buy button (the pack's picture above it is no button)
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), coinsAfterPlay - packPrice);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedMagnets"), magnetsAfterPlay + 5);
    closeMessageBox();
    ASSERT_TRUE(press("back"));  // the pack page → the shop's main page
    ASSERT_TRUE(press("back"));  // → the menu
    ASSERT_NE(runningLayer<MenuScene>(), nullptr);

    // Equipment: scroll to the board and buy it.
    ASSERT_TRUE(press("Board.PNG"));
    EquipmentUpgrade* equipment = runningLayer<EquipmentUpgrade>();
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->currentItem(), 1);
    for (int i = 1; i < kBoard; ++i) ASSERT_TRUE(press("right"));
    EXPECT_EQ(equipment->currentItem(), kBoard);
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), 1);  // passing locked boards keeps the one in play
    ASSERT_TRUE(press("unlock"));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), coinsAfterPlay - packPrice - boardPrice);
    EXPECT_EQ(store().getIntegerForKey("Board_5"), 1);
    EXPECT_EQ(store().getIntegerForKey("SelectedBoard"), kBoard);
    closeMessageBox();
    ASSERT_TRUE(press("back"));
    ASSERT_NE(runningLayer<MenuScene>(), nullptr);

    // Play again: the new game rides the bought board.
    ASSERT_TRUE(press("Play.PNG"));
    HelloWorld* next = playableGame();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->tutorialActive);
    EXPECT_EQ(next->selectedBoard, kBoard);
    EXPECT_NE(next->boardSprite->getFrameName().find("Board_5_"), std::string::npos)
        << next->boardSprite->getFrameName();
    EXPECT_EQ(next->magnetCount, magnetsAfterPlay + 5);
    EXPECT_FALSE(driver().logged("Cool Board"));  // no stray tap shared anything on the way
}

// --- the same route in the real binary, from a script ---------------------------------------------

struct ScriptRun {
    std::vector<std::string> scenes;  ///< layer of each scene change, in order
    std::vector<std::string> boxes;   ///< title of each message box
    rapidjson::Document dump;
    bool ok = false;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs the binary headless on a fresh folder with the whole-loop script for `frames` frames.
ScriptRun runScript(int frames) {
    ScriptRun run;
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvane-loop-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return run;
    const std::filesystem::path dir = pattern;
    const std::string command = std::string("'") + ZORVANE_BINARY + "' --headless --dt 0.0166667 --frames " +
                                std::to_string(frames) + " --data-dir '" + (dir / "data").string() +
                                "' --set LastYear=9999 --set FirstLaunch=1 --set Ball_1=1" +
                                " --set Board_1=1 --set TotalEarnedCoins=30000 --input '" + ZORVANE_FIXTURE_DIR +
                                "/app/whole-loop.txt' --trace '" + (dir / "trace.jsonl").string() + "' --dump '" +
                                (dir / "dump.json").string() + "' > '" + (dir / "log.txt").string() + "' 2>&1";
    const int rc = std::system(command.c_str());
    EXPECT_EQ(rc, 0) << readFile(dir / "log.txt");
    std::istringstream trace(readFile(dir / "trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        rapidjson::Document event;
        event.Parse(line.c_str());
        if (event.HasParseError() || !event.IsObject() || !event.HasMember("type")) continue;
        const std::string type = event["type"].GetString();
        if (type == "scene") run.scenes.push_back(event["layer"].GetString());
        if (type == "messageBox") run.boxes.push_back(event["title"].GetString());
    }
    run.dump.Parse(readFile(dir / "dump.json").c_str());
    run.ok = rc == 0 && !run.dump.HasParseError() && run.dump.IsObject() && run.dump.HasMember("settings");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}

int setting(const ScriptRun& run, const char* key) {
    const rapidjson::Value& settings = run.dump["settings"];
    return settings.HasMember(key) && settings[key].IsInt() ? settings[key].GetInt() : -1;
}

/// The frame name of the first node of that name in the dumped scene tree, or "".
std::string dumpedFrame(const rapidjson::Value& node, const std::string& name) {
    if (node.HasMember("name") && name == node["name"].GetString() && node.HasMember("frame"))
        return node["frame"].GetString();
    if (node.HasMember("children"))
        for (const rapidjson::Value& child : node["children"].GetArray()) {
            const std::string found = dumpedFrame(child, name);
            if (!found.empty()) return found;
        }
    return "";
}

TEST(WholeLoopBinary, TheScriptedRunShowsEveryStepInTheTraceAndTheStore) {
    // Once up to the menu after the lost game, once the whole way: the runs replay alike (fixed
    // steps, unseeded course), so the first gives the balance the shop starts from.
    auto homeRun = std::async(std::launch::async, runScript, 5830);
    const ScriptRun whole = runScript(6700);
    const ScriptRun home = homeRun.get();
    ASSERT_TRUE(home.ok && whole.ok);

    const std::vector<std::string> homeScenes = {"Splash", "MenuScene", "HelloWorld", "HelloWorld", "MenuScene"};
    EXPECT_EQ(home.scenes, homeScenes);
    const std::vector<std::string> scenes = {"Splash",    "MenuScene", "HelloWorld",       "HelloWorld", "MenuScene",
                                             "Inventory", "MenuScene", "EquipmentUpgrade", "MenuScene",  "HelloWorld"};
    EXPECT_EQ(whole.scenes, scenes);
    EXPECT_EQ(whole.boxes, (std::vector<std::string>{"Success", "Success"}));

    EXPECT_EQ(setting(home, "FirstGame"), 1);  // the tutorial was played through
    EXPECT_EQ(setting(home, "Board_5"), -1);
    const int coins = setting(home, "TotalEarnedCoins");
    EXPECT_GE(coins, 30000);
    EXPECT_EQ(setting(whole, "TotalEarnedCoins"), coins - generatedPrice("magnets5") - generatedPrice("Board_5"));
    EXPECT_EQ(setting(whole, "TotalEarnedMagnets"), setting(home, "TotalEarnedMagnets") + 5);
    EXPECT_EQ(setting(whole, "Board_5"), 1);
    EXPECT_EQ(setting(whole, "SelectedBoard"), 5);
    const std::string board = dumpedFrame(whole.dump["scene"], "board");
    EXPECT_EQ(board.rfind("Board_5_", 0), 0u) << board;
}

}  // namespace
