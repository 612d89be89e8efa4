/*
 * Fills and multiplies 4 × 4 float matrices without keeping any state. The scaling, translation,
 * rotation and projection builders start from setIdentity and overwrite the entries they need, so
 * whatever out held before is gone.
 */
#include "screensaver/d3dx8/matrix4.h"

#include <cmath>
#include <cstring>

namespace d3dx8 {

void setIdentity(Matrix4 out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = r == c ? 1.0f : 0.0f;
}

void setScaling(Matrix4 out, float sx, float sy, float sz) {
  setIdentity(out);
  out[0][0] = sx;
  out[1][1] = sy;
  out[2][2] = sz;
}

void setTranslation(Matrix4 out, float x, float y, float z) {
  setIdentity(out);
  out[3][0] = x;
  out[3][1] = y;
  out[3][2] = z;
}

void setRotationZ(Matrix4 out, float angle) {
  setIdentity(out);
  const float c = std::cos(angle), s = std::sin(angle);
  // With row vectors, (1, 0) goes to (c, s), so a quarter turn takes +x to +y.
  out[0][0] = c;
  out[0][1] = s;
  out[1][0] = -s;
  out[1][1] = c;
}

void multiply(Matrix4 out, const Matrix4 a, const Matrix4 b) {
  // Into a temporary first: callers pass the same matrix as out and operand.
  float product[4][4];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      product[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
    }
  }
  std::memcpy(out, product, sizeof product);
}

void setOrthoOffCenterLH(Matrix4 out, float left, float right, float bottom, float top,
                         float zNear, float zFar) {
  setIdentity(out);
  // Opposite bounds must differ, since their differences are divisors. For left = 0 and right =
  // 640, x = 640 gives 2 − 1 = 1 and x = 0 gives −1.
  out[0][0] = 2.0f / (right - left);
  out[1][1] = 2.0f / (top - bottom);
  out[2][2] = 1.0f / (zFar - zNear);
  out[3][0] = (left + right) / (left - right);
  out[3][1] = (top + bottom) / (bottom - top);
  out[3][2] = zNear / (zNear - zFar);
}

}  // namespace d3dx8
