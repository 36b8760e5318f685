// Transforms: clockwise rotation on a y-up screen, composition order and inversion.
#include "engine/base/AffineTransform.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

// Maps chosen points and a rectangle through affine transforms and compares the results with known
// values. Every comparison allows an error of 1e-4, because sines, cosines and square roots in
// float are rounded.
void expectNear(Vec2 a, Vec2 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(AffineTransform, PositiveRotationTurnsClockwise)
{
    // On a y-up screen, +x turned a quarter clockwise points down.
    expectNear(AffineTransform::rotationDegrees(90).apply(Vec2(1, 0)), Vec2(0, -1));
    expectNear(AffineTransform::rotationDegrees(-90).apply(Vec2(1, 0)), Vec2(0, 1));
    expectNear(AffineTransform::rotationDegrees(180).apply(Vec2(2, 3)), Vec2(-2, -3));
}

TEST(AffineTransform, CompositionAppliesTheRightHandSideFirst)
{
    // Here (1, 1) is scaled to (2, 3) and then moved to (12, 3). The swapped product below moves
    // it to (11, 1) first and scales that to (22, 3).
    auto t = AffineTransform::translation(10, 0) * AffineTransform::scaling(2, 3);
    expectNear(t.apply(Vec2(1, 1)), Vec2(12, 3));
    auto u = AffineTransform::scaling(2, 3) * AffineTransform::translation(10, 0);
    expectNear(u.apply(Vec2(1, 1)), Vec2(22, 3));
}

TEST(AffineTransform, InverseUndoesAndSingularGivesIdentity)
{
    auto t = AffineTransform::translation(5, -7) * AffineTransform::rotationDegrees(33) *
             AffineTransform::scaling(2, 0.5f);
    expectNear(t.inverted().apply(t.apply(Vec2(3, 4))), Vec2(3, 4));
    // Scaling x by 0 loses the x coordinate, so no inverse exists and the expected fallback leaves
    // (3, 4) as it is.
    auto singular = AffineTransform::scaling(0, 1).inverted();
    expectNear(singular.apply(Vec2(3, 4)), Vec2(3, 4));
}

TEST(AffineTransform, RectangleMapsToItsBoundingBox)
{
    // The corners land on (0, 0), (√2, -√2), (2√2, 0) and (√2, √2), so the box starts at x = 0 and
    // is centred on y = 0.
    Rect r = AffineTransform::rotationDegrees(45).apply(Rect(0, 0, 2, 2));
    float d = 2 * std::sqrt(2.0f);
    EXPECT_NEAR(r.size.width, d, 1e-4f);
    EXPECT_NEAR(r.size.height, d, 1e-4f);
    EXPECT_NEAR(r.getMinX(), 0, 1e-4f);
    EXPECT_NEAR(r.getMidY(), 0, 1e-4f);
}

} // namespace
