// GameplayFixture — boots a GameApp straight into the gameplay scene on the offscreen backend and
// hands the test the running HelloWorld layer once the build and the "Go" intro are over.
//
//   class MyTest : public gameplay::GameplayFixture {};
//   TEST_F(MyTest, Something) {
//       HelloWorld* game = startGame();            // FirstGame = 1: no tutorial
//       ASSERT_NE(game, nullptr);
//       holdLeft();  step();  releaseLeft();
//   }
//
// startTutorial() boots a first game instead (FirstGame = 0) and stops once the intro is over; the
// first instruction comes 2.5 s after the build (advanceSeconds(2.5f) shows it).
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameApp.h"
#include "HelloWorldScene.h"
#include "driver/AppDriver.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace gameplay {

struct GameOptions {
    bool tutorial = false;     ///< FirstGame = 0 (the tutorial game) instead of 1
    bool render = false;       ///< draw frames (pixels, captures, blur)
    bool stopInIntro = false;  ///< return as soon as the game is built, while "Go" still locks input
    /// Window size in pixels.
    int frameWidth = 1024, frameHeight = 768;
    std::string dataDir;  ///< empty = a fresh temporary folder
    /// More keys to preset before the launch (after FirstGame is set).
    std::function<void()> beforeLaunch;
};

class GameplayFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kW = 2048, kH = 1536;

    void TearDown() override {
        driver_.reset();
        app_.reset();
        GameApp::selectStartScene("default");
    }

    /// Boots the gameplay scene and runs frames until the intro is over and touches are accepted.
    /// Null (with a failure recorded) when the game does not get there; the caller skips when the
    /// offscreen context is missing (see booted()).
    HelloWorld* startGame(GameOptions options = {}) {
        GameApp::selectStartScene("game");
        app_ = std::make_unique<GameApp>();
        zen::test::DriverOptions d;
        d.render = options.render;
        d.frameWidth = options.frameWidth;
        d.frameHeight = options.frameHeight;
        d.dataDir = options.dataDir;
        const bool tutorial = options.tutorial;
        auto more = options.beforeLaunch;
        d.beforeLaunch = [tutorial, more] {
            zen::SettingsStore::instance().setIntegerForKey("FirstGame", tutorial ? 0 : 1);
            if (more) more();
        };
        driver_ = std::make_unique<zen::test::AppDriver>(*app_, d);
        if (!driver_->booted()) return nullptr;
        // 0.5 s to the build, then 0.7 s of "Go".
        for (int i = 0; i < 600; ++i) {
            HelloWorld* g = game();
            if (g && g->world && (options.stopInIntro || !g->inputLocked)) return g;
            driver_->advance(kFrame);
        }
        ADD_FAILURE() << "the gameplay scene never got past its intro";
        return nullptr;
    }
    HelloWorld* startTutorial(GameOptions options = {}) {
        options.tutorial = true;
        return startGame(std::move(options));
    }
    bool booted() const { return driver_ && driver_->booted(); }

    zen::test::AppDriver& driver() { return *driver_; }
    zen::SettingsStore& store() { return zen::SettingsStore::instance(); }

    /// The HelloWorld layer of the running scene, or null.
    static HelloWorld* game() {
        zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (zen::Node* child : scene->getChildren())
            if (auto* g = dynamic_cast<HelloWorld*>(child)) return g;
        return nullptr;
    }

    // --- time ------------------------------------------------------------------------------
    /// One displayed frame (the frame step runs twice in it).
    void step(float dt = kFrame) { driver_->advance(dt); }
    void advanceSeconds(float seconds, float dt = kFrame) {
        for (float t = 0; t + dt / 2 < seconds; t += dt) driver_->advance(dt);
    }

    // --- the two halves (points of the design space) ----------------------------------------
    static zen::Vec2 leftPoint() { return zen::Vec2(0.25f * kW, 0.5f * kH); }
    static zen::Vec2 rightPoint() { return zen::Vec2(0.75f * kW, 0.5f * kH); }
    static zen::Vec2 centrePoint(float y = 0.3f * kH) { return zen::Vec2(kW / 2, y); }
    static constexpr int kLeftFinger = 11, kRightFinger = 12;

    void holdLeft(int id = kLeftFinger) { driver_->touchDown(id, leftPoint()); }
    void holdRight(int id = kRightFinger) { driver_->touchDown(id, rightPoint()); }
    void releaseLeft(int id = kLeftFinger) { driver_->touchUp(id, leftPoint()); }
    void releaseRight(int id = kRightFinger) { driver_->touchUp(id, rightPoint()); }
    void holdBoth() {
        holdLeft();
        holdRight();
    }
    void releaseBoth() {
        releaseLeft();
        releaseRight();
    }

    // --- quiet conditions for measuring one thing ---------------------------------------------
    /// Takes the ball out of play: a static body high on the left, clear of the board.
    static void parkBall(HelloWorld* g, float xFraction = 0.1f, float yFraction = 0.9f) {
        g->ballBody->SetType(b2_staticBody);
        g->ballBody->SetTransform(b2Vec2(xFraction * kW / 32, yFraction * kH / 32), 0);
    }
    /// Removes every course item (hurdles, pickups, rings, walls) so nothing touches the board.
    static void clearCourse(HelloWorld* g) {
        g->clearCourseItems();
        g->bodiesToRemove.clear();
    }
    /// Board body height in points.
    static float boardY(const HelloWorld* g) { return g->boardBody->GetPosition().y * 32; }

    // --- sound -----------------------------------------------------------------------------
    /// playEffect calls of one file since the last clearRecords().
    std::vector<zen::AudioCall> effectsPlayed(const std::string& file) const {
        std::vector<zen::AudioCall> out;
        for (const zen::AudioCall& c : driver_->audioCalls("playEffect"))
            if (c.file == file) out.push_back(c);
        return out;
    }

private:
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<zen::test::AppDriver> driver_;
};

}  // namespace gameplay
