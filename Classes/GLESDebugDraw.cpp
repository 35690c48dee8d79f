// GLESDebugDraw — Box2D debug shapes through zen::draw.
#include "GLESDebugDraw.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/DrawPrimitives.h"
#include "engine/render/Program.h"

namespace {

// The alpha of the Box2D colour is dropped, so a translucent colour still gives a solid line.
zen::Color4F opaque(const b2Color& c) {
    return {c.r, c.g, c.b, 1.0f};
}
// Red, green and blue are halved along with alpha, as in premultiplied colour: (1, 0.5, 0) becomes
// (0.5, 0.25, 0, 0.5).
zen::Color4F halfFill(const b2Color& c) {
    return {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 0.5f};
}

void checkGL(const char* file, const char* function, int line) {
    // OpenGL can hold several error flags and each glGetError call clears one, so the loop runs
    // until none is left. Errors raised by earlier GL calls elsewhere are reported here too.
    for (GLenum err = glGetError(); err != GL_NO_ERROR; err = glGetError())
        ZLOG_ERROR("GLESDebugDraw", "OpenGL error 0x%04X in %s %s %d", err, file, function, line);
}

// A macro, so that the function name and line logged are those of the drawing method and not of
// checkGL.
#define DEBUG_DRAW_CHECK_GL() checkGL(__FILE__, __func__, __LINE__)

}  // namespace

GLESDebugDraw::GLESDebugDraw() {
    lookUpProgram();
}

GLESDebugDraw::GLESDebugDraw(float ratio) : ratio_(ratio) {
    lookUpProgram();
}

void GLESDebugDraw::lookUpProgram() {
    // Without a program the location keeps its initial -1.
    if (zen::Program* program = zen::Program::positionUniformColor())
        colorLocation_ = program->getUniformLocation("u_color");
}

std::vector<zen::Vec2> GLESDebugDraw::toPoints(const b2Vec2* vertices, int32 count) const {
    std::vector<zen::Vec2> out;
    // A negative count would turn into a huge unsigned size in reserve; with the guard it yields
    // an empty list.
    out.reserve(count > 0 ? count : 0);
    for (int32 i = 0; i < count; ++i) out.emplace_back(vertices[i].x * ratio_, vertices[i].y * ratio_);
    return out;
}

std::vector<zen::Vec2> GLESDebugDraw::circlePoints(const b2Vec2& center, float radius) const {
    std::vector<zen::Vec2> out;
    out.reserve(kCircleSegments);
    // An eighth of pi times kCircleSegments (16) is one full turn, so the two must change
    // together. The last point is at 15/8 pi and does not repeat the first; the line loop closes
    // the gap.
    const float step = b2_pi / 8.0f;
    float theta = 0;
    for (int i = 0; i < kCircleSegments; ++i, theta += step) {
        // The point is worked out in world units and scaled afterwards, so centre and radius both
        // grow with the ratio: centre (1, 0), radius 0.5 and ratio 32 start at (48, 0).
        const b2Vec2 v = center + radius * b2Vec2(std::cos(theta), std::sin(theta));
        out.emplace_back(v.x * ratio_, v.y * ratio_);
    }
    return out;
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    const auto pts = toPoints(vertices, vertexCount);
    zen::draw::setColor(opaque(color));
    zen::draw::lineLoop(pts.data(), static_cast<int>(pts.size()));
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    const auto pts = toPoints(vertices, vertexCount);
    // The fill goes first so that the outline lands on top of it. A fan from the first vertex
    // covers convex outlines correctly, which Box2D's polygons are.
    zen::draw::setColor(halfFill(color));
    zen::draw::triangleFan(pts.data(), static_cast<int>(pts.size()));
    zen::draw::setColor(opaque(color));
    zen::draw::lineLoop(pts.data(), static_cast<int>(pts.size()));
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawFlatPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    const auto pts = toPoints(vertices, vertexCount);
    zen::draw::setColor(opaque(color));
    zen::draw::triangleFan(pts.data(), static_cast<int>(pts.size()));
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    const auto pts = circlePoints(center, radius);
    zen::draw::setColor(opaque(color));
    zen::draw::lineLoop(pts.data(), kCircleSegments);
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
    const auto pts = circlePoints(center, radius);
    zen::draw::setColor(halfFill(color));
    zen::draw::triangleFan(pts.data(), kCircleSegments);
    zen::draw::setColor(opaque(color));
    zen::draw::lineLoop(pts.data(), kCircleSegments);
    // Box2D passes a unit axis, so the tip lies on the rim and the line shows the body's rotation.
    const b2Vec2 tip = center + radius * axis;
    zen::draw::segment(zen::Vec2(center.x * ratio_, center.y * ratio_), zen::Vec2(tip.x * ratio_, tip.y * ratio_));
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    zen::draw::setColor(opaque(color));
    zen::draw::segment(zen::Vec2(p1.x * ratio_, p1.y * ratio_), zen::Vec2(p2.x * ratio_, p2.y * ratio_));
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    // In world units, before scaling: at ratio 32 each axis is 12.8 points long.
    const float axisScale = 0.4f;
    const b2Vec2 p1 = xf.p;
    const b2Vec2 px = p1 + axisScale * xf.q.GetXAxis();
    const b2Vec2 py = p1 + axisScale * xf.q.GetYAxis();
    DrawSegment(p1, px, b2Color(1, 0, 0));
    DrawSegment(p1, py, b2Color(0, 1, 0));
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float /*size*/, const b2Color& color) {
    const zen::Vec2 pt(p.x * ratio_, p.y * ratio_);
    zen::draw::setColor(opaque(color));
    zen::draw::points(&pt, 1, 1.0f);
    DEBUG_DRAW_CHECK_GL();
}

void GLESDebugDraw::DrawAABB(const b2AABB* aabb, const b2Color& color) {
    if (!aabb) return;
    // The corners run round the box, since the loop joins neighbours: (0, 0) to (2, 1) gives (0,
    // 0), (2, 0), (2, 1), (0, 1). They stay in world units because DrawPolygon applies the ratio.
    const b2Vec2 corners[4] = {aabb->lowerBound, b2Vec2(aabb->upperBound.x, aabb->lowerBound.y), aabb->upperBound,
                               b2Vec2(aabb->lowerBound.x, aabb->upperBound.y)};
    DrawPolygon(corners, 4, color);
}
