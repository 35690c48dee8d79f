// TextureBlur — Gaussian weights, the blur program and the two render passes.
#include "TextureBlur.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/render/Program.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"

using namespace zen;

namespace {
constexpr const char* kTag = "TextureBlur";

/// What one blur keeps alive until its file is written.
struct BlurJob {
    RefPtr<Sprite> firstSprite, secondSprite;
    RefPtr<RenderTarget> firstTarget, secondTarget;
    std::function<void()> callback;
};

/// The caller always hears back, even when nothing could be drawn.
void finishWithoutBlur(std::function<void()> callback) {
    if (callback) runOnMainThread(std::move(callback));
}

}  // namespace

void TextureBlur::calculateGaussianWeights(int count, float* weights) {
    if (count < 1 || !weights) return;
    // 4.4999995 is 1/(2σ²) with σ a third of the reach (one float step below 4.5), and 0.8355428 is
    // √(π/4.5): the Gaussian's integral, so the table sums to 1.
    const float exponent = 4.4999995f;
    const float norm = 0.8355428f;
    weights[0] = 1.0f;
    for (int i = 1; i < count; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(count - 1);
        weights[i] = std::exp(-exponent * x * x) / (static_cast<float>(count) * norm);
        weights[0] -= 2.0f * weights[i];
    }
}

bool TextureBlur::checkArguments(const Texture2D* texture, int radius, const std::string& fileName, int step) {
    if (!texture) ZLOG_ERROR(kTag, "Null pointer passed as a texture to blur");
    if (radius > kMaxRadius) ZLOG_ERROR(kTag, "Blur radius is too big");
    if (radius < 1) ZLOG_ERROR(kTag, "Blur radius is too small");
    if (fileName.empty()) ZLOG_ERROR(kTag, "File name can not be empty");
    if (step > radius / 2 + 1) ZLOG_ERROR(kTag, "Step is too big");
    if (step < 1) ZLOG_ERROR(kTag, "Step is too small");
    return texture != nullptr && !fileName.empty();
}

ProgramState* TextureBlur::getBlurShader(Vec2 pixelSize, Vec2 direction, int radius, const float* weights) {
    const std::string source = FileUtils::instance().getStringFromFile(kShaderFile);
    if (source.empty()) {
        ZLOG_ERROR(kTag, "blur shader '%s' is missing or empty; the picture is copied unblurred", kShaderFile);
        return nullptr;
    }
    Program* program = Program::createWithSources(Program::standardVertexShader(), source, kShaderFile);
    if (!program) return nullptr;
    ProgramState* state = ProgramState::create(program);
    if (!state) return nullptr;
    state->setUniformVec2("pixelSize", pixelSize);
    state->setUniformVec2("direction", direction);
    state->setUniformInt("radius", radius);
    state->setUniformFloatArray("weights", weights, radius);
    return state;
}

void TextureBlur::create(Texture2D* texture, int radius, const std::string& fileName, std::function<void()> callback,
                         int step) {
    if (!checkArguments(texture, radius, fileName, step)) return finishWithoutBlur(std::move(callback));
    // Out-of-range values were reported above; keep within the table and away from a zero step.
    radius = std::clamp(radius, 1, kMaxRadius);
    step = std::clamp(step, 1, radius / 2 + 1);

    const Size size = texture->getContentSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0) {
        ZLOG_ERROR(kTag, "texture of %g x %g points is too small to blur", size.width, size.height);
        return finishWithoutBlur(std::move(callback));
    }
    const Vec2 pixelSize(static_cast<float>(step) / size.width, static_cast<float>(step) / size.height);
    const int taps = radius / step;
    float weights[kMaxRadius];
    calculateGaussianWeights(taps, weights);

    // Shared, so a save that never completes (the game shut down first) still frees the job.
    auto job = std::make_shared<BlurJob>();
    job->callback = std::move(callback);
    auto pass = [&](Texture2D* source, Vec2 direction, RefPtr<Sprite>& sprite, RefPtr<RenderTarget>& target) {
        sprite = Sprite::createWithTexture(source);
        target = RenderTarget::create(width, height);
        if (!sprite || !target) return false;
        sprite->setPosition(size.width / 2, size.height / 2);
        sprite->setFlippedY(true);
        if (ProgramState* state = getBlurShader(pixelSize, direction, taps, weights)) sprite->setProgramState(state);
        target->begin();
        target->visit(sprite);
        target->end();
        return true;
    };
    if (!pass(texture, Vec2(1, 0), job->firstSprite, job->firstTarget) ||
        !pass(job->firstTarget->getTexture(), Vec2(0, 1), job->secondSprite, job->secondTarget)) {
        ZLOG_ERROR(kTag, "could not set up the blur passes for '%s'", fileName.c_str());
        auto done = std::move(job->callback);
        return finishWithoutBlur(std::move(done));
    }

    job->secondTarget->saveToFile(fileName, [job](RenderTarget*, const std::string& fullPath) {
        if (fullPath.empty()) ZLOG_ERROR(kTag, "the blurred picture could not be written");
        // Let the target finish its own call before the job lets go of it.
        runOnMainThread([job] {
            auto done = std::move(job->callback);
            job->firstSprite.reset();
            job->secondSprite.reset();
            job->firstTarget.reset();
            job->secondTarget.reset();
            if (done) done();
        });
    });
}
