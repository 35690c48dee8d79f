// Fixture for label, menu, button and particle tests: a GLES 2.0 context on SDL's offscreen video
// driver (shared by every test of the process), a clean director per test, recorded log lines,
// touch injection through the director's event dispatcher, and a renderer to count draw calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace zen::test {

/// The DejaVu Sans font of the system (Debian fonts-dejavu-core).
constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class UiGLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs a fresh scene (entered at once) and returns it.
    Scene* runScene();
    /// One director frame (actions, updates, autorelease pool).
    void frame(float dt);
    /// Visits the running scene into a renderer of its own and draws it; returns the draw calls.
    unsigned renderScene();

    /// Touch phases at a point (design points), for touch `id`.
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    /// began, then ended at the same point.
    void tap(Vec2 p) {
        touchBegan(99, p);
        touchEnded(99, p);
    }

    /// A solid-colour texture registered as a sprite frame under `name` (size in points).
    void addColourFrame(const std::string& name, int width, int height, Color4 colour);
    /// Writes a file into a temporary folder that is on the search path; returns its name.
    std::string writeTempFile(const std::string& name, const std::string& content);

    /// Log lines recorded since SetUp ("TAG: message").
    const std::vector<std::string>& logLines() const { return logs_; }
    /// Log lines that contain `text`.
    int countLogLinesWith(const std::string& text) const;
    void clearLog() { logs_.clear(); }

    std::string tempDir_;

private:
    void dispatch(int phase, int id, Vec2 p);
    std::vector<std::string> logs_;
    std::vector<Touch*> touches_;  // live touches by id (owned)
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace zen::test
