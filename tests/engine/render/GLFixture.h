// GLFixture — the director on the offscreen backend with a 64×64-pixel frame and the same design
// size (one point per pixel), plus helpers to render a node tree and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace zen {
class Node;
}

namespace zen::rendertest {

struct Pixel {
    int r, g, b, a;
};

class GLFixture : public ::testing::Test {
public:
    static constexpr int kSize = 64;

protected:
    void SetUp() override;
    void TearDown() override;

    /// Clears to opaque black, visits `root` at the screen's origin and renders it (as the
    /// director's frame does, without its scheduler and scene handling).
    void renderScene(Node* root);
    /// Pixel at (x, y), origin bottom-left, of the bound framebuffer.
    static Pixel pixel(int x, int y);
    Renderer& renderer() { return *renderer_; }
    /// Error and warning lines logged since SetUp.
    std::vector<std::string> logs;
    /// A fresh folder for files the test writes.
    std::string tempDir;
    /// The window the view opens; a fixture may set another before SetUp.
    std::string backend = "offscreen";

private:
    Renderer* renderer_ = nullptr;  // the director's
    ViewOptions savedOptions_;
};

/// A w × h picture, not premultiplied, whose pixel (x, y) (from the top) is fill(x, y).
Image pictureOf(int w, int h, const std::function<Color4(int, int)>& fill);

/// Component-wise closeness for colours read back from GL (blending rounds).
::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 3);

}  // namespace zen::rendertest
