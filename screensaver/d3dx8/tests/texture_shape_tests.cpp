// The size a device gives a texture, for the limits devices report.
#include <gtest/gtest.h>

#include "screensaver/d3dx8/texture_shape.h"

namespace d3dx8 {
namespace {

// Each row of the table runs one wanted shape through one set of limits. The expected values
// depend on the order of the steps: 5 × 3 first rounds up to 8 × 4, and only then does the square
// rule take the larger side, giving 8 × 8.
TEST(TextureShape, FollowsTheDeviceLimits) {
  TextureLimits anything;
  TextureLimits powerOfTwo;
  powerOfTwo.powerOfTwoOnly = true;
  TextureLimits square = powerOfTwo;
  square.squareOnly = true;
  TextureLimits small = powerOfTwo;
  small.maxWidth = 256;
  small.maxHeight = 128;
  TextureLimits oddMaximum;
  // A limit of 300 cuts 1000 to 256, the largest power of two within it, while 10 only rounds up
  // to 16.
  oddMaximum.powerOfTwoOnly = true;
  oddMaximum.maxWidth = 300;
  oddMaximum.maxHeight = 300;
  TextureLimits noMipmaps = powerOfTwo;
  noMipmaps.mipmaps = false;

  struct Case {
    const char* what;
    TextureShape wanted;
    // Held by reference, so the limits above must outlive the table.
    const TextureLimits& limits;
    TextureShape expected;
  };
  const Case cases[] = {
      {"free sizes stay", {320, 240, 1}, anything, {320, 240, 1}},
      {"power of two rounds up", {320, 240, 1}, powerOfTwo, {512, 256, 1}},
      {"powers of two stay", {256, 64, 1}, powerOfTwo, {256, 64, 1}},
      {"one stays one", {1, 1, 1}, powerOfTwo, {1, 1, 1}},
      {"square takes the larger side", {5, 3, 1}, square, {8, 8, 1}},
      {"maximum cuts", {1000, 1000, 1}, small, {256, 128, 1}},
      {"maximum that is no power of two", {1000, 10, 1}, oddMaximum, {256, 16, 1}},
      {"full chain of the rounded size", {5, 3, 0}, powerOfTwo, {8, 4, 4}},
      {"too many levels become the full chain", {8, 8, 9}, powerOfTwo, {8, 8, 4}},
      {"some levels", {64, 64, 2}, powerOfTwo, {64, 64, 2}},
      {"no mipmaps: one level", {64, 64, 0}, noMipmaps, {64, 64, 1}},
      {"zero size becomes one", {0, 0, 1}, anything, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    const TextureShape shape = fitTextureShape(c.wanted, c.limits);
    // Compared field by field with the row's label, so a failure names its case and the remaining
    // rows still run.
    EXPECT_EQ(shape.width, c.expected.width) << c.what;
    EXPECT_EQ(shape.height, c.expected.height) << c.what;
    EXPECT_EQ(shape.levels, c.expected.levels) << c.what;
  }
}

// The longer side sets the length: 5, 2, 1 makes three levels.
TEST(TextureShape, FullChainLength) {
  EXPECT_EQ(fullMipChainLength(1, 1), 1u);
  EXPECT_EQ(fullMipChainLength(2, 1), 2u);
  EXPECT_EQ(fullMipChainLength(512, 256), 10u);
  EXPECT_EQ(fullMipChainLength(5, 3), 3u);
}

}  // namespace
}  // namespace d3dx8
