#include "screensaver/d3dx8/image_file.h"

#include <cstring>
#include <vector>

#include "screensaver/d3dx8/dds_file.h"
#include "screensaver/d3dx8/jpeg_segment_check.h"
#include "screensaver/d3dx8/png_chunk_filter.h"
#include "screensaver/d3dx8/stb_image_decoder.h"

namespace d3dx8 {
namespace {

bool startsWith(const uint8_t* data, size_t size, const char* mark, size_t length) {
  return size >= length && std::memcmp(data, mark, length) == 0;
}

// The decoder tries every format it knows; the file's own signature names it.
// TGA has none, so whatever else decodes is taken for TGA.
ImageFileFormat formatBySignature(const uint8_t* data, size_t size) {
  if (startsWith(data, size, "\x89PNG", 4)) return ImageFileFormat::Png;
  if (startsWith(data, size, "\xFF\xD8", 2)) return ImageFileFormat::Jpeg;
  if (startsWith(data, size, "BM", 2)) return ImageFileFormat::Bmp;
  return ImageFileFormat::Tga;
}

// BMP and TGA store at least a byte for every 64 pixels (run-length TGA at
// its best: a count byte and a one-byte pixel for 128 pixels). A smaller file
// declaring more is cut short, and refusing it before decoding spares
// decoding millions of pixels of nothing. PNG and JPEG compress further.
bool canHoldPixels(ImageFileFormat format, size_t size, uint64_t pixels) {
  constexpr uint64_t kMostPixelsPerByte = 64;
  if (format != ImageFileFormat::Bmp && format != ImageFileFormat::Tga) return true;
  return pixels <= uint64_t(size) * kMostPixelsPerByte;
}

PixelFormat formatOfChannels(int channels) {
  switch (channels) {
    case 1: return PixelFormat::L8;
    case 2: return PixelFormat::A8L8;
    case 3: return PixelFormat::R8G8B8;
    default: return PixelFormat::A8R8G8B8;
  }
}

}  // namespace

bool startsWithDdsMark(const uint8_t* data, size_t size) {
  return data != nullptr && startsWith(data, size, "DDS ", 4);
}

bool decodeCommonImageFile(const uint8_t* data, size_t size, ArgbImage& image,
                           ImageDescription& description) {
  std::vector<uint8_t> tidied;
  switch (tidyPngChunks(data, size, tidied)) {
    case PngChunks::Malformed:
      return false;
    case PngChunks::EmptyDataRemoved:
      data = tidied.data();
      size = tidied.size();
      break;
    case PngChunks::NotPng:
    case PngChunks::Intact:
      break;
  }
  if (data == nullptr || size == 0 || !jpegSegmentsAcceptable(data, size)) return false;
  const ImageFileFormat fileFormat = formatBySignature(data, size);
  int width = 0, height = 0, channels = 0;
  // The header alone first: a huge declared size is refused before the
  // decoder allocates for it.
  if (!d3dx8_stb_info(data, size, &width, &height, &channels)) return false;
  if (!imageSizeAcceptable(uint64_t(width), uint64_t(height))) return false;
  if (!canHoldPixels(fileFormat, size, uint64_t(width) * uint64_t(height))) return false;
  unsigned char* rgba = d3dx8_stb_load_rgba(data, size, &width, &height);
  if (rgba == nullptr) return false;
  if (!imageSizeAcceptable(uint64_t(width), uint64_t(height))) {
    d3dx8_stb_free(rgba);
    return false;
  }
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.pixels.resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const unsigned char* p = rgba + 4 * i;
    image.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  d3dx8_stb_free(rgba);
  description = ImageDescription();
  description.width = image.width;
  description.height = image.height;
  description.format = formatOfChannels(channels);
  description.fileFormat = fileFormat;
  return true;
}

bool decodeImageFile(const uint8_t* data, size_t size, ArgbImage& image,
                     ImageDescription& description) {
  if (!startsWithDdsMark(data, size)) return decodeCommonImageFile(data, size, image, description);
  DdsFile dds;
  if (!parseDdsFile(data, size, dds) || !decodeDdsLevel(dds, 0, image)) return false;
  description = dds.description;
  return true;
}

}  // namespace d3dx8
