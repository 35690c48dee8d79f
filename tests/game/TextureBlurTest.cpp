// Blur weights and the argument checks of a blur request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "TextureBlur.h"
#include "engine/base/MainThreadQueue.h"

namespace {

TEST(TextureBlurWeights, FullReachTableSumsToOneWithSidesCountedTwice) {
    float w[TextureBlur::kMaxRadius] = {};
    TextureBlur::calculateGaussianWeights(64, w);  // radius 64, step 1
    double sides = 0;
    for (int i = 1; i < 64; ++i) {
        EXPECT_GT(w[i], 0.0f) << i;
        if (i > 1) {
            EXPECT_LT(w[i], w[i - 1]) << i;  // falls off with distance
        }
        sides += w[i];
    }
    EXPECT_NEAR(w[0], 1.0 - 2.0 * sides, 1e-6);
    EXPECT_GT(w[0], w[1]);
    // The farthest tap sits at three standard deviations: exp(-4.5) of the scale.
    EXPECT_NEAR(w[63], std::exp(-4.4999995f) / (64 * 0.8355428f), 1e-9);
}

TEST(TextureBlurWeights, SingleTapCopiesThePicture) {
    float w[TextureBlur::kMaxRadius];
    w[0] = -1;
    w[1] = -7;
    TextureBlur::calculateGaussianWeights(2 / 2, w);  // radius 2, step 2
    EXPECT_EQ(w[0], 1.0f);
    EXPECT_EQ(w[1], -7.0f);  // nothing past the table is written
}

TEST(TextureBlurArguments, EachBadArgumentIsReportedWithItsMessage) {
    // A stand-in for a texture: the checks never look inside it.
    const auto* texture = reinterpret_cast<const zen::Texture2D*>(alignof(std::max_align_t));
    struct Case {
        const zen::Texture2D* texture;
        int radius;
        std::string file;
        int step;
        std::vector<std::string> messages;
        bool usable;
    };
    const std::vector<Case> cases = {
        {texture, 64, "back_blur.png", 1, {}, true},
        {texture, 2, "back_blur.png", 2, {}, true},
        {nullptr, 64, "back_blur.png", 1, {"Null pointer passed as a texture to blur"}, false},
        {texture, 65, "back_blur.png", 1, {"Blur radius is too big"}, true},
        {texture, 0, "back_blur.png", 1, {"Blur radius is too small"}, true},
        {texture, 64, "", 1, {"File name can not be empty"}, false},
        {texture, 10, "back_blur.png", 7, {"Step is too big"}, true},
        {texture, 10, "back_blur.png", 0, {"Step is too small"}, true},
        {nullptr,
         0,
         "",
         0,
         {"Null pointer passed as a texture to blur", "Blur radius is too small", "File name can not be empty",
          "Step is too small"},
         false},
        {texture, 100, "back_blur.png", 60, {"Blur radius is too big", "Step is too big"}, true},
    };
    for (const Case& c : cases) {
        gametest::LogCapture log;
        EXPECT_EQ(TextureBlur::checkArguments(c.texture, c.radius, c.file, c.step), c.usable)
            << c.radius << " " << c.step;
        EXPECT_EQ(log.errors(), c.messages) << c.radius << " " << c.step;
    }
}

TEST(TextureBlurArguments, ABlurThatCannotStartStillCallsBackOnce) {
    zen::MainThreadQueue::instance().clear();
    int calls = 0;
    {
        gametest::LogCapture log;
        TextureBlur::create(
            nullptr, 64, "back_blur.png", [&calls] { ++calls; }, 1);
    }
    EXPECT_EQ(calls, 0);  // not from inside the call: the caller finishes first
    zen::MainThreadQueue::instance().drain();
    zen::MainThreadQueue::instance().drain();
    EXPECT_EQ(calls, 1);
}

}  // namespace

// --- rendering ------------------------------------------------------------------------------

#include <filesystem>

#include "engine/render/Texture.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"

namespace {

/// Blurs a snapshot, as the game does: a 32 × 16 picture (top half red, bottom half blue) drawn into
/// a render target, whose texture is blurred into a temporary writable folder.
class TextureBlurRenderTest : public gametest::GLSceneTest {
protected:
    void SetUp() override {
        gametest::GLSceneTest::SetUp();
        if (IsSkipped()) return;
        dir = std::filesystem::temp_directory_path() /
              ("zorvane-blur-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir);
        auto& files = zen::FileUtils::instance();
        previousPaths = files.getSearchPaths();
        previousWritable = files.getWritablePath();
        files.setWritablePath(dir.string());
        files.addSearchPath(gametest::fixture("blur"), true);
        zen::Director::getInstance()->setRenderingEnabled(true);

        zen::Image image;
        image.width = 32;
        image.height = 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool top = y < 8;  // rows run top to bottom
                image.rgba.insert(image.rgba.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), 255});
            }
        zen::Texture2D* picture =
            zen::Texture2D::createWithImage(image, zen::Director::getInstance()->getContentScaleFactor());
        ASSERT_NE(picture, nullptr);
        zen::RefPtr<zen::Sprite> sprite = zen::Sprite::createWithTexture(picture);
        sprite->setPosition(16, 8);
        snapshot = zen::RenderTarget::create(32, 16);
        ASSERT_TRUE(snapshot);
        snapshot->begin();
        snapshot->visit(sprite);
        snapshot->end();
        texture = snapshot->getTexture();
    }
    void TearDown() override {
        snapshot.reset();
        auto& files = zen::FileUtils::instance();
        if (!previousWritable.empty()) {
            files.setSearchPaths(previousPaths);
            files.setWritablePath(previousWritable);
        }
        gametest::GLSceneTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// Runs a blur to its callback; returns the decoded result (empty on failure).
    zen::Image blur(int radius, int step, int* callbacks) {
        TextureBlur::create(
            texture, radius, "blurred.png", [callbacks] { ++*callbacks; }, step);
        for (int i = 0; i < 10 && *callbacks == 0; ++i) frame(1.0f / 60);
        zen::Image out;
        const auto bytes = zen::FileUtils::instance().getDataFromFile((dir / "blurred.png").string());
        if (!bytes.empty()) out.decodePNG(bytes, "blurred.png");
        return out;
    }
    static const uint8_t* pixel(const zen::Image& img, int x, int y) { return &img.rgba[(y * img.width + x) * 4]; }

    zen::RefPtr<zen::RenderTarget> snapshot;
    zen::Texture2D* texture = nullptr;
    std::filesystem::path dir;
    std::vector<std::string> previousPaths;
    std::string previousWritable;
};

TEST_F(TextureBlurRenderTest, OneWeightCopiesThePictureTheRightWayUp) {
    int callbacks = 0;
    const zen::Image out = blur(2, 2, &callbacks);
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(out.width, 32);
    ASSERT_EQ(out.height, 16);
    for (int y : {0, 7}) EXPECT_EQ(pixel(out, 5, y)[0], 255) << y;
    for (int y : {8, 15}) EXPECT_EQ(pixel(out, 5, y)[2], 255) << y;
    EXPECT_EQ(pixel(out, 5, 0)[2], 0);
    frame(1.0f / 60);
    frame(1.0f / 60);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(TextureBlurRenderTest, BlurMixesAcrossTheEdgeOnly) {
    int callbacks = 0;
    const zen::Image out = blur(8, 1, &callbacks);
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(out.height, 16);
    const uint8_t* nearEdge = pixel(out, 16, 7);
    EXPECT_GT(nearEdge[2], 30);  // blue bled up into the red row next to the edge
    EXPECT_LT(nearEdge[0], 230);
    EXPECT_GT(nearEdge[0], nearEdge[2]);  // still more red than blue on the red side
    // Rows are uniform, so the horizontal pass changes nothing across a row.
    EXPECT_NEAR(pixel(out, 2, 7)[0], pixel(out, 29, 7)[0], 2);
}

}  // namespace
