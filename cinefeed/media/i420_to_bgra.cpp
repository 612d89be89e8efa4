/*
 * Checks the planes and pitch, then has libyuv write the shared area from the rectangle's last row
 * upwards.
 */
#include "cinefeed/media/i420_to_bgra.h"

#include <algorithm>

#include <libyuv/convert_argb.h>

namespace lks::media {

bool pitchHoldsRow(const I420Picture& picture, int width, int pitch) {
  // Dividing the pitch avoids overflow in width * 4: a pitch of 60 holds 15 pixels, too few for
  // 16.
  return pitch > 0 && pitch / 4 >= std::min(width, picture.width);
}

bool convertI420ToBgraBottomUp(const I420Picture& picture, int width, int height, std::uint8_t* bits,
                               int pitch) {
  const int columns = std::min(width, picture.width);
  const int rows = std::min(height, picture.height);
  if (!bits || columns <= 0 || rows <= 0 || !picture.y || !picture.u || !picture.v) return false;
  if (!pitchHoldsRow(picture, width, pitch)) return false;
  // With height 12 and 8 picture rows, row 0 lands in memory row 11 and row 7 in row 4.
  std::uint8_t* lastRow = bits + static_cast<std::ptrdiff_t>(height - 1) * pitch;
  return libyuv::I420ToARGB(picture.y, picture.yStride, picture.u, picture.uStride, picture.v,
                            picture.vStride, lastRow, -pitch, columns, rows) == 0;
}

}  // namespace lks::media
