// Decompression of DXT1, DXT3 and DXT5 blocks, for devices that cannot sample
// them: each 4 × 4 block becomes 16 pixels of 0xAARRGGBB.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screensaver/d3dx8/argb_image.h"
#include "screensaver/d3dx8/pixel_format.h"

namespace d3dx8 {

// Bytes of one block: 8 for DXT1, 16 for DXT3 and DXT5.
size_t dxtBlockSize(PixelFormat format);

// One block into texels[16], row by row.
void decodeDxtBlock(PixelFormat format, const uint8_t* block, uint32_t texels[16]);

// A whole level of width × height pixels stored in `size` bytes of blocks;
// false when the blocks do not fit in `size` or the format is not DXT.
bool decodeDxtImage(PixelFormat format, const uint8_t* blocks, size_t size, uint32_t width,
                    uint32_t height, ArgbImage& image);

}  // namespace d3dx8
