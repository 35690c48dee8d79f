// Helpers shared by the tests of the game's standalone classes: log capture and a temporary
// settings store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace gametest {

/// Records every log line while alive (debug level included).
class LogCapture {
public:
    struct Line {
        zen::LogLevel level;
        std::string tag, message;
    };
    LogCapture() : previous_(zen::getLogLevel()) {
        zen::setLogLevel(zen::LogLevel::Debug);
        zen::setLogSink([this](zen::LogLevel level, const std::string& tag, const std::string& message) {
            lines_.push_back({level, tag, message});
        });
    }
    ~LogCapture() {
        zen::setLogSink(nullptr);
        zen::setLogLevel(previous_);
    }
    const std::vector<Line>& lines() const { return lines_; }
    int count(const std::string& message) const {
        int n = 0;
        for (const Line& l : lines_) n += l.message == message;
        return n;
    }
    bool has(const std::string& message) const { return count(message) > 0; }
    /// Messages at error level, in order.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const Line& l : lines_)
            if (l.level == zen::LogLevel::Error) out.push_back(l.message);
        return out;
    }
    void clear() { lines_.clear(); }

private:
    zen::LogLevel previous_;
    std::vector<Line> lines_;
};

/// A settings store in a fresh temporary file, closed and deleted afterwards.
class TempStore {
public:
    explicit TempStore(const std::string& name) {
        dir_ = std::filesystem::temp_directory_path() /
               ("zorvane-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        zen::SettingsStore::instance().close();
        opened_ = zen::SettingsStore::instance().open((dir_ / "settings.sqlite").string());
    }
    ~TempStore() {
        zen::SettingsStore::instance().close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool opened() const { return opened_; }
    const std::filesystem::path& dir() const { return dir_; }
    zen::SettingsStore& store() { return zen::SettingsStore::instance(); }

private:
    std::filesystem::path dir_;
    bool opened_ = false;
};

/// A running scene on an offscreen GL context (skipped when none can be made). Rendering is off
/// unless a test turns it on.
class GLSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        zen::Director::getInstance()->reset();
        zen::ViewOptions options;
        options.backend = "offscreen";
        options.frameWidth = 512;
        options.frameHeight = 384;
        zen::GLView::setDefaultOptions(options);
        zen::GLView* view = zen::GLView::create("game-test");
        if (!view) GTEST_SKIP() << "no offscreen GL context";
        zen::Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(2048, 1536);
        scene = zen::Scene::create();
        zen::Director::getInstance()->runWithScene(scene);
        zen::Director::getInstance()->setRenderingEnabled(false);
        frame(0);  // the scene starts running
    }
    void TearDown() override { zen::Director::getInstance()->reset(); }

    static void frame(float dt) { zen::Director::getInstance()->drawFrame(dt); }
    /// Frames of 1/60 s for about `seconds`.
    static void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) frame(1.0f / 60);
    }

    zen::Scene* scene = nullptr;
};

inline std::string fixture(const std::string& relative) {
    return std::string(ZORVANE_FIXTURE_DIR) + "/" + relative;
}

}  // namespace gametest
