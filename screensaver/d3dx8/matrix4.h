// 4 × 4 matrices in the Direct3D convention: row vectors multiplied on the
// left (v' = v · M), translation in the fourth row. Plain float arrays, so
// the same code serves D3DMATRIX on Windows and the host tests.
#pragma once

namespace d3dx8 {

using Matrix4 = float[4][4];

void setIdentity(Matrix4 out);
void setScaling(Matrix4 out, float sx, float sy, float sz);
void setTranslation(Matrix4 out, float x, float y, float z);
// Counter-clockwise about +z for a positive angle in radians, seen with +y up.
void setRotationZ(Matrix4 out, float angle);
// out = a · b (apply a, then b); out may be a or b.
void multiply(Matrix4 out, const Matrix4 a, const Matrix4 b);
// Left-handed orthographic projection of the box [left, right] × [bottom, top]
// × [zNear, zFar] onto x, y in [−1, 1] and z in [0, 1].
void setOrthoOffCenterLH(Matrix4 out, float left, float right, float bottom, float top,
                         float zNear, float zFar);

}  // namespace d3dx8
