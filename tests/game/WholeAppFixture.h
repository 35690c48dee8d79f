// The whole app booted as a player starts it (the normal launch, host methods in place, every frame
// drawn) from a fresh process's course, with the small steps whole-game tests take.
#pragma once

#include <stdlib.h>

#include <functional>
#include <memory>

#include "GameApp.h"
#include "PluginServices.h"
#include "driver/AppDriver.h"
#include "engine/platform/HostBridge.h"
#include "host/HostMethods.h"

namespace zen::test {

class WholeApp {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    ~WholeApp() { shutDown(); }

    /// Boots at `width` x `height` pixels; `beforeLaunch` presets keys. False without a GL context.
    bool boot(std::function<void()> beforeLaunch, int width = 1024, int height = 768) {
        // The course of a fresh process, whatever ran before in this one: the same balls roll off.
        unsigned short fresh[3] = {0, 0, 0};
        seed48(fresh);
        GameApp::selectStartScene("default");
        HostBridge::instance().unregisterAll();
        host::registerHostMethods();
        app_ = std::make_unique<GameApp>();
        DriverOptions o;
        o.frameWidth = width;
        o.frameHeight = height;
        o.render = true;  // the pause and revival backdrops are blurred snapshots of the screen
        o.beforeLaunch = std::move(beforeLaunch);
        driver_ = std::make_unique<AppDriver>(*app_, o);
        return driver_->booted();
    }
    void shutDown() {
        driver_.reset();
        app_.reset();
        HostBridge::instance().unregisterAll();
        PluginServices::resetAll();
    }
    AppDriver& driver() { return *driver_; }
    void step() { driver_->advance(kFrame); }
    void advanceSeconds(float seconds) {
        for (float t = 0; t + kFrame / 2 < seconds; t += kFrame) step();
    }
    /// Frames until the condition holds, at most `seconds` of game time; false if it never did.
    bool runUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            step();
        }
        return done();
    }

private:
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<AppDriver> driver_;
};

}  // namespace zen::test
