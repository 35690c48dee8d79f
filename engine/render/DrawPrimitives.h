// DrawPrimitives — immediate debug shapes in a uniform colour (position + "u_color" program),
// drawn with the renderer's current projection × model-view matrix. Points are world points.
#pragma once

#include "engine/base/Math.h"

namespace zen::draw {

/// Colour of the following shapes (used as given: pass premultiplied values for see-through ones;
/// blending is ONE, ONE_MINUS_SRC_ALPHA).
void setColor(const Color4F& color);
void lineLoop(const Vec2* points, int count);
void triangleFan(const Vec2* points, int count);
void segment(const Vec2& a, const Vec2& b);
/// GL points of `pointSize` pixels.
void points(const Vec2* points, int count, float pointSize);

}  // namespace zen::draw
