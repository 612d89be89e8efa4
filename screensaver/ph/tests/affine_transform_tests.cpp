/*
 * Checks transforms by what they do to points, allowing small errors where float rounding comes
 * in. Helpers build one-step transforms from the identity and the cases chain further steps onto
 * them. Separate tests cover undoing a transform, one that cannot be undone, and quads.
 */
#include "screensaver/ph/affine_transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;

struct MapCase {
    const char* name;
    AffineTransform transform;
    float x, y, expectedX, expectedY;
};

AffineTransform rotated(float radians) { return AffineTransform().rotate(radians); }
AffineTransform translated(float x, float y) { return AffineTransform().translate(x, y); }
AffineTransform scaled(float x, float y) { return AffineTransform().scale(x, y); }

TEST(AffineTransformTest, MapsPointsAsComposed)
{
    // The order of steps shows in the numbers: for x = 1, scaling first gives 1 * 2 + 10 = 12,
    // while translating first gives (1 + 10) * 2 = 22. A positive angle turns the x axis towards
    // the y axis, so (1, 0) goes to (0, 1).
    const MapCase cases[] = {
        {"identity", AffineTransform::identity(), 3, 4, 3, 4},
        {"rotate quarter turn", rotated(Pi / 2), 1, 0, 0, 1},
        {"translate", translated(5, -3), 1, 1, 6, -2},
        {"scale", scaled(2, 3), 1, 1, 2, 3},
        // Scale first, then translate: the translation is not scaled.
        {"scale then translate", scaled(2, 2).translate(10, 0), 1, 1, 12, 2},
        {"translate then scale", translated(10, 0).scale(2, 2), 1, 1, 22, 2},
        {"translate then rotate", translated(1, 0).rotate(Pi / 2), 0, 0, 0, 1},
        {"inverse of translation", translated(5, -3).inverse(), 5, -3, 0, 0},
        {"inverse of scale and rotation", scaled(2, 4).rotate(0.3f).inverse(),
         scaled(2, 4).rotate(0.3f).tx, 0, 0, 0},
    };
    for (const MapCase& c : cases) {
        // mapPoint writes its result in place, so it gets copies of the constant case's
        // coordinates.
        float x = c.x, y = c.y;
        c.transform.mapPoint(x, y);
        EXPECT_NEAR(x, c.expectedX, 1e-5f) << c.name;
        EXPECT_NEAR(y, c.expectedY, 1e-5f) << c.name;
    }
}

TEST(AffineTransformTest, InverseUndoesTheTransform)
{
    AffineTransform t = AffineTransform().scale(2, 0.5f).rotate(1.1f).translate(7, -2);
    AffineTransform roundTrip = t;
    // Applies t and then its inverse as one matrix, which also exercises the inverse's offset
    // terms because t ends with a translation.
    roundTrip.concatenate(t.inverse());
    float x = 3.5f, y = -8.0f;
    roundTrip.mapPoint(x, y);
    EXPECT_NEAR(x, 3.5f, 1e-4f);
    EXPECT_NEAR(y, -8.0f, 1e-4f);
}

TEST(AffineTransformTest, SingularTransformHasNoInverse)
{
    // The determinant is 0 * 1 - 0 * 0 = 0: every x lands on 4 and cannot be recovered.
    AffineTransform flat = AffineTransform().scale(0, 1).translate(4, 4);
    EXPECT_FALSE(flat.isInvertible());
    AffineTransform inverse = flat.inverse();
    // The identity comes back here; dividing by the zero determinant would have made both fields
    // infinite.
    EXPECT_TRUE(std::isfinite(inverse.a) && std::isfinite(inverse.tx));
    EXPECT_TRUE(AffineTransform().isInvertible());
}

TEST(AffineTransformTest, MapQuadMapsEachCornerInOrder)
{
    float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    AffineTransform().scale(2, 3).translate(1, 1).mapQuad(quad);
    // Corner (1, 1) becomes (1 * 2 + 1, 1 * 3 + 1) = (3, 4).
    const float expected[8] = {1, 1, 3, 1, 3, 4, 1, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(quad[i], expected[i]) << "coordinate " << i;
}

} // namespace
