// Writing pictures as uncompressed Windows BMP files.
#pragma once
#include <cstdint>
#include <vector>

#include "screensaver/d3dx8/argb_image.h"

namespace d3dx8 {

// A bottom-up BMP: 32 bits per pixel with the alpha byte kept when
// keepAlpha, else 24 bits with rows padded to four bytes.
std::vector<uint8_t> encodeBmp(const ArgbImage& image, bool keepAlpha);

}  // namespace d3dx8
