#pragma once

// 2D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static AffineTransform identity() { return {}; }

    // this = this x next: mapping by the result equals mapping by the old
    // this and then by next.
    AffineTransform& concatenate(const AffineTransform& next);
    AffineTransform& scale(float sx, float sy);
    AffineTransform& translate(float x, float y);
    AffineTransform& rotate(float radians);

    // False when the determinant is zero (e.g. scaled to nothing) or not finite.
    bool isInvertible() const;
    // The identity when the transform is not invertible; callers that care
    // (hit tests) check isInvertible first.
    AffineTransform inverse() const;

    void mapPoint(float& x, float& y) const;
    // Maps the four corners (x0, y0, ..., x3, y3) in place.
    void mapQuad(float quad[8]) const;
};
