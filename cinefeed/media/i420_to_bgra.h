#pragma once
#include <cstdint>

namespace lks::media {

struct I420Picture {
  const std::uint8_t* y = nullptr;
  const std::uint8_t* u = nullptr;
  const std::uint8_t* v = nullptr;
  int yStride = 0;
  int uStride = 0;
  int vStride = 0;
  int width = 0;   // of the decoded planes
  int height = 0;
};

// Converts a picture into a locked rectangle of width × height 32-bit pixels
// (bytes B, G, R, A; A = 255), bottom-up: picture row 0 goes into the last row
// of the rectangle. Only the part that both the picture and the rectangle
// cover is written, and nothing beyond width × 4 bytes of a row. False (and
// nothing written) when the pitch cannot hold a row.
bool convertI420ToBgraBottomUp(const I420Picture& picture, int width, int height, std::uint8_t* bits,
                               int pitch);

// Whether rows `pitch` bytes apart hold the part of a row that the conversion
// above writes for this picture into a rectangle `width` pixels wide.
bool pitchHoldsRow(const I420Picture& picture, int width, int pitch);

}  // namespace lks::media
