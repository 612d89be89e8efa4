// Image files held in memory: which kind they are and their decoding into
// 32-bit pixels. Portable: the Direct3D side and the host tests share it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screensaver/d3dx8/argb_image.h"
#include "screensaver/d3dx8/pixel_format.h"

namespace d3dx8 {

// The values are those of D3DXIMAGE_FILEFORMAT.
enum class ImageFileFormat : uint32_t { Bmp = 0, Jpeg = 1, Tga = 2, Png = 3, Dds = 4 };

// What the file says about its picture, before any conversion.
struct ImageDescription {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levelCount = 1;  // mip levels stored in the file
  PixelFormat format = PixelFormat::Unknown;
  ImageFileFormat fileFormat = ImageFileFormat::Bmp;
};

// True when the block begins with the four bytes "DDS "; never reads past a
// shorter block.
bool startsWithDdsMark(const uint8_t* data, size_t size);

// Decodes a BMP, PNG, JPEG or TGA file into pixels. False for anything else,
// for damaged or truncated data, and for pictures beyond kMaxImagePixels.
bool decodeCommonImageFile(const uint8_t* data, size_t size, ArgbImage& image,
                           ImageDescription& description);

// Any supported file, DDS included (its top level, converted to 32 bits).
bool decodeImageFile(const uint8_t* data, size_t size, ArgbImage& image,
                     ImageDescription& description);

}  // namespace d3dx8
