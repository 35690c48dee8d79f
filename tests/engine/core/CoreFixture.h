// Shared fixture for the engine core tests: a clean director (no view) per test, frame stepping,
// and nodes that report their destruction.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"

namespace zen::test {

/// A node that clears a flag when destroyed (the flag must outlive the node).
class TrackedNode : public Node {
public:
    static TrackedNode* create(bool* alive) {
        auto* n = new TrackedNode();
        n->alive_ = alive;
        *alive = true;
        return autoreleased(n);
    }
    ~TrackedNode() override {
        if (alive_) *alive_ = false;
    }

private:
    bool* alive_ = nullptr;
};

class TrackedScene : public Scene {
public:
    static TrackedScene* create(bool* alive) {
        auto* s = new TrackedScene();
        s->alive_ = alive;
        *alive = true;
        return autoreleased(s);
    }
    ~TrackedScene() override {
        if (alive_) *alive_ = false;
    }

private:
    bool* alive_ = nullptr;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }

    Director* director() { return Director::getInstance(); }

    /// Runs a fresh scene and returns it.
    Scene* runScene() {
        Scene* scene = Scene::create();
        director()->runWithScene(scene);
        return scene;
    }

    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) director()->drawFrame(dt);
    }

    /// 1-based number of the frame being run (valid inside callbacks).
    int currentFrame() { return static_cast<int>(director()->getTotalFrames()) + 1; }
};

}  // namespace zen::test
