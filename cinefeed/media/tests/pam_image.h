/*
 * Loads a reference image by reading width and height from the text header and taking the bytes
 * after it as pixels.
 */
#pragma once
// Reads the RGBA PAM files that dwebp wrote as image references.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cinefeed/media/tests/reference_picture.h"

namespace lks::media::testing {

struct PamImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // Four bytes per pixel with no row padding; the caller keeps x and y inside the image.
  const std::uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Failure gives an empty 0 × 0 image. Header words other than the two sizes are read and ignored.
inline PamImage readPam(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  const std::string endMark = "ENDHDR\n";
  const auto end = text.find(endMark);
  PamImage image;
  if (end == std::string::npos) return image;
  std::istringstream header(text.substr(0, end));
  std::string key;
  while (header >> key) {
    if (key == "WIDTH") header >> image.width;
    if (key == "HEIGHT") header >> image.height;
  }
  image.rgba.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end + endMark.size()), bytes.end());
  // Requires exactly four bytes per pixel, so 2 × 3 needs 24; cut files and other depths are
  // refused.
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) image = PamImage();
  return image;
}

}  // namespace lks::media::testing
