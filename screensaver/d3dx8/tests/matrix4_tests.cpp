// The matrix functions against values worked out by hand, including the
// projection the engine builds for an 800 × 600 screen.
#include <gtest/gtest.h>

#include <cmath>

#include "screensaver/d3dx8/matrix4.h"

namespace d3dx8 {
namespace {

constexpr float kPi = 3.14159265358979f;

void expectMatrix(const Matrix4 actual, const float (&expected)[4][4], const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual[r][c], expected[r][c], 1e-6f) << what << " [" << r << "][" << c << "]";
}

// A row vector (x, y, z, 1) times m.
void transform(const Matrix4 m, const float in[3], float out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = in[0] * m[0][c] + in[1] * m[1][c] + in[2] * m[2][c] + m[3][c];
}

TEST(Matrix4, BuildingBlocks) {
  float m[4][4];
  setIdentity(m);
  expectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "identity");
  setScaling(m, 2, -1, 0.5f);
  expectMatrix(m, {{2, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}}, "scaling");
  setTranslation(m, -0.5f, 600.5f, 3);
  expectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-0.5f, 600.5f, 3, 1}}, "translation");
  setRotationZ(m, kPi / 6);
  const float c = std::sqrt(3.0f) / 2, s = 0.5f;
  expectMatrix(m, {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "rotation");
  // A quarter turn takes +x to +y.
  setRotationZ(m, kPi / 2);
  float point[4];
  const float x[3] = {1, 0, 0};
  transform(m, x, point);
  EXPECT_NEAR(point[0], 0, 1e-6f);
  EXPECT_NEAR(point[1], 1, 1e-6f);
}

TEST(Matrix4, MultiplyAppliesTheLeftOperandFirst) {
  float scale[4][4], move[4][4], product[4][4];
  setScaling(scale, 2, 3, 1);
  setTranslation(move, 10, 20, 0);
  multiply(product, scale, move);
  expectMatrix(product, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {10, 20, 0, 1}}, "scale then move");
  multiply(product, move, scale);
  expectMatrix(product, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {20, 60, 0, 1}}, "move then scale");
  // The output may be one of the operands.
  multiply(scale, scale, move);
  expectMatrix(scale, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {10, 20, 0, 1}}, "in place");
}

TEST(Matrix4, OrthoOffCenterLH) {
  float m[4][4];
  setOrthoOffCenterLH(m, 0, 800, 0, 600, 0, 1);
  expectMatrix(m, {{2.0f / 800, 0, 0, 0}, {0, 2.0f / 600, 0, 0}, {0, 0, 1, 0}, {-1, -1, 0, 1}},
               "screen");
  setOrthoOffCenterLH(m, 10, 30, -50, -10, 2, 6);
  expectMatrix(m, {{0.1f, 0, 0, 0}, {0, 0.05f, 0, 0}, {0, 0, 0.25f, 0}, {-2, 1.5f, -0.5f, 1}},
               "off centre");
}

// The engine's projection: scaling (1, −1, 1), translation (−0.5, h + 0.5, 0),
// then the orthographic box (0, w, 0, h). Pixel centres must land on the
// clip-space edges of the screen: (0.5, 0.5) at the top-left corner.
TEST(Matrix4, EngineProjectionMapsPixelCentresToTheScreenCorners) {
  float flip[4][4], move[4][4], ortho[4][4], projection[4][4];
  setScaling(flip, 1, -1, 1);
  setTranslation(move, -0.5f, 600 + 0.5f, 0);
  setOrthoOffCenterLH(ortho, 0, 800, 0, 600, 0, 1);
  multiply(projection, flip, move);
  multiply(projection, projection, ortho);
  struct Corner {
    float in[3];
    float x, y;
  };
  const Corner corners[] = {{{0.5f, 0.5f, 0}, -1, 1}, {{800.5f, 600.5f, 0}, 1, -1}, {{400.5f, 300.5f, 0}, 0, 0}};
  for (const Corner& corner : corners) {
    float out[4];
    transform(projection, corner.in, out);
    EXPECT_NEAR(out[0], corner.x, 1e-5f);
    EXPECT_NEAR(out[1], corner.y, 1e-5f);
    EXPECT_NEAR(out[3], 1, 1e-6f);
  }
}

}  // namespace
}  // namespace d3dx8
