/*
 * Composes and applies 2D affine maps. Scaling, translating and rotating each build a small
 * transform and pass it to concatenate, so a new step acts after those already held, and each
 * returns the object so that calls can be chained.
 */
#include "screensaver/ph/affine_transform.h"

#include <cmath>

AffineTransform& AffineTransform::concatenate(const AffineTransform& n)
{
    // The old values are copied because the lines below overwrite fields that later lines still
    // need.
    const AffineTransform m = *this;
    a = m.a * n.a + m.b * n.c;
    b = m.a * n.b + m.b * n.d;
    c = m.c * n.a + m.d * n.c;
    d = m.c * n.b + m.d * n.d;
    // The old offset passes through the next matrix too: translate(10, 0) then scale(2, 2) gives
    // tx = 20.
    tx = m.tx * n.a + m.ty * n.c + n.tx;
    ty = m.tx * n.b + m.ty * n.d + n.ty;
    return *this;
}

AffineTransform& AffineTransform::scale(float sx, float sy)
{
    return concatenate({sx, 0.0f, 0.0f, sy, 0.0f, 0.0f});
}

AffineTransform& AffineTransform::translate(float x, float y)
{
    return concatenate({1.0f, 0.0f, 0.0f, 1.0f, x, y});
}

AffineTransform& AffineTransform::rotate(float radians)
{
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return concatenate({cosine, sine, -sine, cosine, 0.0f, 0.0f});
}

bool AffineTransform::isInvertible() const
{
    const float det = a * d - b * c;
    // NaN compares unequal to zero, so only the finite test rejects it.
    return det != 0.0f && std::isfinite(det);
}

AffineTransform AffineTransform::inverse() const
{
    if (!isInvertible())
        return identity();
    const float det = a * d - b * c;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

void AffineTransform::mapPoint(float& x, float& y) const
{
    // Saved because y is computed from the old x.
    const float px = x;
    const float py = y;
    x = a * px + c * py + tx;
    y = b * px + d * py + ty;
}

void AffineTransform::mapQuad(float quad[8]) const
{
    for (int corner = 0; corner < 4; ++corner)
        mapPoint(quad[2 * corner], quad[2 * corner + 1]);
}
