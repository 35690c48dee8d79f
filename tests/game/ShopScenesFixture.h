// ShopScenesFixture — boots a GameApp straight into the power-up shop or the equipment scene on the
// offscreen backend, with keys preset and, when asked, a replacement "inventory.json".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EquipmentUpgrade.h"
#include "GameApp.h"
#include "Inventory.h"
#include "PluginServices.h"
#include "driver/AppDriver.h"
#include "engine/platform/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace shoptest {

struct SceneSetup {
    std::map<std::string, int> ints{};
    std::map<std::string, std::string> strings{};
    /// Replaces the shipped data file for this run (nullopt: the shipped one).
    std::optional<std::string> inventoryText{};
    bool render = false;
    int frameWidth = 1024, frameHeight = 768;
};

class ShopScenesFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void TearDown() override {
        driver_.reset();
        app_.reset();
        GameApp::setStartSceneFactory(nullptr);
        PluginServices::resetAll();
        if (!overrideDir_.empty()) {
            auto& files = zen::FileUtils::instance();
            std::vector<std::string> paths;
            for (const std::string& p : files.getSearchPaths())
                if (p.find(overrideDir_) == std::string::npos) paths.push_back(p);
            files.setSearchPaths(paths);
            std::error_code ec;
            std::filesystem::remove_all(overrideDir_, ec);
        }
    }

    /// Boots into the scene the factory makes; false when no offscreen context (the test skips).
    bool boot(std::function<zen::Scene*()> factory, SceneSetup setup) {
        if (setup.inventoryText) {
            overrideDir_ = (std::filesystem::temp_directory_path() /
                            ("zorvane-inventory-" + std::to_string(reinterpret_cast<uintptr_t>(this))))
                               .string();
            std::filesystem::create_directories(overrideDir_);
            std::ofstream(overrideDir_ + "/inventory.json") << *setup.inventoryText;
        }
        const std::string dir = overrideDir_;
        GameApp::setStartSceneFactory([factory, dir] {
            if (!dir.empty()) zen::FileUtils::instance().addSearchPath(dir, true);
            return factory();
        });
        app_ = std::make_unique<GameApp>();
        zen::test::DriverOptions d;
        d.render = setup.render;
        d.frameWidth = setup.frameWidth;
        d.frameHeight = setup.frameHeight;
        d.beforeLaunch = [setup] {
            auto& s = zen::SettingsStore::instance();
            // No first-launch grant and no daily coins: the test's own balance and stock.
            s.setIntegerForKey("FirstLaunch", 1);
            s.setIntegerForKey("LastYear", 9999);
            s.setIntegerForKey("Ball_1", 1);
            s.setIntegerForKey("Board_1", 1);
            s.setStringForKey("Music", "Music_On");
            for (const auto& [k, v] : setup.ints) s.setIntegerForKey(k, v);
            for (const auto& [k, v] : setup.strings) s.setStringForKey(k, v);
        };
        driver_ = std::make_unique<zen::test::AppDriver>(*app_, d);
        if (!driver_->booted()) return false;
        driver_->advance(kFrame);
        return true;
    }
    bool bootShop(SceneSetup setup = {}) {
        return boot([] { return Inventory::createScene(); }, std::move(setup));
    }
    bool bootEquipment(const std::string& type, SceneSetup setup = {}) {
        setup.strings["equipmentType"] = type;
        return boot([] { return EquipmentUpgrade::createScene(); }, std::move(setup));
    }

    template <class T>
    static T* layer() {
        return zen::test::runningLayer<T>();
    }
    Inventory* shop() const { return layer<Inventory>(); }
    EquipmentUpgrade* equipment() const { return layer<EquipmentUpgrade>(); }

    zen::test::AppDriver& driver() { return *driver_; }
    zen::SettingsStore& store() { return zen::SettingsStore::instance(); }
    void advanceSeconds(float seconds) {
        for (float t = 0; t + kFrame / 2 < seconds; t += kFrame) driver_->advance(kFrame);
    }
    /// Lets a shown message box be closed and closes it with a tap on an empty spot.
    void closeMessageBoxes() {
        advanceSeconds(0.4f);
        driver_->tap(zen::Vec2(1024, 1000));
        driver_->advance(kFrame);
    }
    /// Taps a menu item by its node, wherever it is.
    void tapNode(zen::Node* node) {
        ASSERT_NE(node, nullptr);
        driver_->tap(zen::test::AppDriver::worldCentre(*node));
        driver_->advance(kFrame);
    }
    int effectCount(const std::string& file) const {
        int n = 0;
        for (const zen::AudioCall& c : driver_->audioCalls("playEffect")) n += c.file == file;
        return n;
    }
    std::vector<std::pair<std::string, std::string>> boxes() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : driver_->messageBoxes()) out.emplace_back(b.title, b.text);
        return out;
    }

private:
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<zen::test::AppDriver> driver_;
    std::string overrideDir_;
};

}  // namespace shoptest
