// GLESDebugDraw — a Box2D debug renderer drawing shapes, joints and boxes with the engine's debug
// primitives (position + uniform colour program), for checking bodies against the pictures.
#pragma once

#include <box2d/box2d.h>

#include <vector>

#include "engine/base/Math.h"

class GLESDebugDraw : public b2Draw {
public:
    /// Scale 1: world units are drawn as points.
    GLESDebugDraw();
    /// `ratio` multiplies every coordinate (32 draws metres as points).
    explicit GLESDebugDraw(float ratio);

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    /// One point in the colour; the size is not applied (points are always 1 pixel).
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    /// Filled polygon in the colour (alpha 1).
    void DrawFlatPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color);
    /// Outline of a bounding box.
    void DrawAABB(const b2AABB* aabb, const b2Color& color);
    /// Text is not drawn.
    void DrawString(int /*x*/, int /*y*/, const char* /*fmt*/, ...) {}

    float getRatio() const { return ratio_; }
    /// Location of "u_color" in the debug program (-1 when it could not be looked up).
    int getColorLocation() const { return colorLocation_; }

    /// World vertices scaled into points.
    std::vector<zen::Vec2> toPoints(const b2Vec2* vertices, int32 count) const;
    /// The 16 points of a circle outline, in points.
    std::vector<zen::Vec2> circlePoints(const b2Vec2& center, float radius) const;

    static constexpr int kCircleSegments = 16;

private:
    void lookUpProgram();
    float ratio_ = 1.0f;
    int colorLocation_ = -1;
};
