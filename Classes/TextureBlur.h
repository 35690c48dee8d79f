// TextureBlur — two-pass Gaussian blur of a texture on the GPU (horizontal, then vertical) into a
// PNG in the writable directory, with a completion callback. Used for the pause and revival
// backdrops. No state: every operation is a class operation.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Math.h"

namespace zen {
class ProgramState;
class Texture2D;
}  // namespace zen

class TextureBlur {
public:
    /// Largest blur reach in texels, and so the most weights a table holds.
    static constexpr int kMaxRadius = 64;
    /// Fragment shader asset of the blur.
    static constexpr const char* kShaderFile = "TextureBlur.fsh";

    /// Blurs `texture` with a reach of `radius` texels (1 to 64), sampling every `step` texels
    /// (1 to radius/2 + 1), and writes the result to `fileName` in the writable directory.
    /// `callback` runs once on the main thread after the file is written — also when the blur could
    /// not be made (logged), so a waiting screen always goes on.
    static void create(zen::Texture2D* texture, int radius, const std::string& fileName, std::function<void()> callback,
                       int step = 1);
    /// The blur program with its uniforms set ("pixelSize", "direction", "radius", "weights" with
    /// `radius` entries); null when the shader cannot be read or built (logged).
    static zen::ProgramState* getBlurShader(zen::Vec2 pixelSize, zen::Vec2 direction, int radius, const float* weights);
    /// Fills weights[0 .. count−1]: the centre weight first, then each side weight; the centre plus
    /// twice the side weights sum to 1.
    static void calculateGaussianWeights(int count, float* weights);
    /// Logs every out-of-range argument; true when a blur can be made at all (a texture and a file name).
    static bool checkArguments(const zen::Texture2D* texture, int radius, const std::string& fileName, int step);
};
