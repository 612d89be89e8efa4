// The D3DX matrix entry points: they return their output, fill every entry,
// and multiply in place.
#include <gtest/gtest.h>

#include "screensaver/d3dx8/d3dx8.h"

namespace {

// Calls the D3DX matrix functions through their public header and compares all sixteen entries of
// each result with hand-worked values, to within 1e-6. The builders write over a matrix filled by
// garbage(), while the multiply test uses an operand as its own output. Translation sits in the
// last row of the expected tables, so vectors are rows and the left factor of a product acts
// first.
void expectMatrix(const D3DXMATRIX& actual, const float (&expected)[4][4], const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected[r][c], 1e-6f) << what << " [" << r << "][" << c << "]";
}

// Every output starts as garbage, so an entry left unwritten shows.
D3DXMATRIX garbage() {
  D3DXMATRIX m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = 99.0f;
  return m;
}

TEST(D3DXMatrix, EachFunction) {
  D3DXMATRIX m = garbage();
  EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
  expectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "identity");
  // Refilled before each call, since zeros and ones left by the previous function would hide an
  // entry the next one skips.
  m = garbage();
  EXPECT_EQ(D3DXMatrixScaling(&m, 1, -1, 1), &m);
  expectMatrix(m, {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "scaling");
  m = garbage();
  EXPECT_EQ(D3DXMatrixTranslation(&m, -0.5f, 600.5f, 0), &m);
  expectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-0.5f, 600.5f, 0, 1}}, "translation");
  m = garbage();
  // The sine, -1, lands in [0][1], so +x turns to -y; the tolerance absorbs a cosine that is not
  // quite zero in float.
  EXPECT_EQ(D3DXMatrixRotationZ(&m, -1.5707963f), &m);
  expectMatrix(m, {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "rotation by -90 degrees");
  m = garbage();
  EXPECT_EQ(D3DXMatrixOrthoOffCenterLH(&m, 0, 800, 0, 600, 0, 1), &m);
  expectMatrix(m, {{0.0025f, 0, 0, 0}, {0, 1.0f / 300, 0, 0}, {0, 0, 1, 0}, {-1, -1, 0, 1}}, "ortho");
}

TEST(D3DXMatrix, MultiplyInPlace) {
  D3DXMATRIX scale, move;
  D3DXMatrixScaling(&scale, 2, 3, 1);
  D3DXMatrixTranslation(&move, 10, 20, 0);
  EXPECT_EQ(D3DXMatrixMultiply(&scale, &scale, &move), &scale);
  expectMatrix(scale, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {10, 20, 0, 1}}, "scale then move");
  // The product above overwrote scale, so it is built again. With the move first, its offsets are
  // scaled too: 10 * 2 = 20 and 20 * 3 = 60.
  D3DXMatrixScaling(&scale, 2, 3, 1);
  D3DXMatrixMultiply(&move, &move, &scale);
  expectMatrix(move, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {20, 60, 0, 1}}, "move then scale");
}

}  // namespace
