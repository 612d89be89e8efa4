// DirectDraw Surface files: a fixed header, then the mip levels one after the
// other, either uncompressed pixels described by channel masks or DXT blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screensaver/d3dx8/argb_image.h"
#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/pixel_format.h"

namespace d3dx8 {

struct DdsLevel {
  const uint8_t* data;  // inside the file's block
  size_t size;
  uint32_t width;
  uint32_t height;
};

struct DdsFile {
  // format is Unknown for uncompressed masks no Direct3D format matches;
  // such files still decode through their masks.
  ImageDescription description;
  ChannelMasks masks{};  // uncompressed files only
  std::vector<DdsLevel> levels;
};

// Reads the header and locates every level. False for cube maps, volumes,
// formats other than uncompressed 8/16/24/32-bit and DXT1/3/5, sizes beyond
// kMaxImagePixels, and files too short for the levels they declare.
bool parseDdsFile(const uint8_t* data, size_t size, DdsFile& file);

// Bytes of one level of the given format and size (uncompressed rows are
// packed without padding, as DDS files store them).
size_t ddsLevelSize(const DdsFile& file, uint32_t width, uint32_t height);

// One level converted to 32-bit pixels.
bool decodeDdsLevel(const DdsFile& file, size_t level, ArgbImage& image);

}  // namespace d3dx8
