// Math — transform, matrix and rectangle operations, and the engine's private random generator.
#include "engine/base/Math.h"

#include <random>

namespace zen {

Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A node scaled to zero has no inverse; identity keeps conversions finite.
    if (det == 0.0f || !std::isfinite(det)) return identity();
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::apply(const Rect& rect) const {
    Vec2 p0 = apply(Vec2(rect.getMinX(), rect.getMinY()));
    Vec2 p1 = apply(Vec2(rect.getMaxX(), rect.getMinY()));
    Vec2 p2 = apply(Vec2(rect.getMinX(), rect.getMaxY()));
    Vec2 p3 = apply(Vec2(rect.getMaxX(), rect.getMaxY()));
    float minX = std::min({p0.x, p1.x, p2.x, p3.x});
    float maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    float minY = std::min({p0.y, p1.y, p2.y, p3.y});
    float maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (far - near);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(far + near) / (far - near);
    r.m[15] = 1.0f;
    return r;
}

Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

namespace {
// Fixed seed: runs replay. Kept apart from the C library's lrand48 series, which belongs to the game.
constexpr std::mt19937::result_type kEngineSeed = 0x5EEDu;

std::mt19937& engineRandom() {
    static std::mt19937 generator(kEngineSeed);
    return generator;
}
}  // namespace

void restartEngineRandom() {
    engineRandom().seed(kEngineSeed);
}

float random0To1() {
    // 24 random bits give every float step in [0, 1) without rounding up to 1.
    return static_cast<float>(engineRandom()() >> 8) * (1.0f / 16777216.0f);
}

float randomMinus1To1() {
    return random0To1() * 2.0f - 1.0f;
}

}  // namespace zen
