// The debug renderer's conversion from world metres to drawn points.
#include <gtest/gtest.h>

#include <cmath>

#include "GLESDebugDraw.h"

namespace {

TEST(GLESDebugDraw, ScaleTurnsMetresIntoPoints) {
    GLESDebugDraw metres(32.0f);
    const b2Vec2 box[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // a 1 m box
    const auto pts = metres.toPoints(box, 4);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[2], zen::Vec2(32, 32));
    EXPECT_EQ(pts[2].x - pts[0].x, 32.0f);

    GLESDebugDraw plain;
    EXPECT_EQ(plain.getRatio(), 1.0f);
    EXPECT_EQ(plain.toPoints(box, 4)[2], zen::Vec2(1, 1));
}

TEST(GLESDebugDraw, CircleOutlineIsSixteenPointsOnTheScaledRadius) {
    GLESDebugDraw draw(32.0f);
    const auto pts = draw.circlePoints(b2Vec2(1, 2), 0.5f);
    ASSERT_EQ(pts.size(), 16u);
    for (const zen::Vec2& p : pts) EXPECT_NEAR(p.distance(zen::Vec2(32, 64)), 16.0f, 1e-3f);
    EXPECT_NEAR(pts[0].x, 48.0f, 1e-4f);  // starts on the x axis
    EXPECT_NEAR(pts[4].y, 80.0f, 1e-4f);  // a quarter turn after four steps of pi/8
}

}  // namespace
