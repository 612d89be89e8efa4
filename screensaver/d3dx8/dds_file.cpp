/*
 * Reads DDS files held in memory in two stages. parseDdsFile checks the header, settles the pixel
 * format and walks the mip chain, recording for each level a pointer into the caller's block;
 * decodeDdsLevel later turns one recorded level into 32-bit pixels. Parsing copies no pixels, so
 * the block must outlive the DdsFile. Block-compressed levels go to the DXT decoder, others are
 * unpacked through the header's channel masks.
 */
#include "screensaver/d3dx8/dds_file.h"

#include "screensaver/d3dx8/dxt_blocks.h"

namespace d3dx8 {
namespace {

constexpr size_t kMarkSize = 4;
constexpr size_t kHeaderSize = 124;

// Header fields, as byte offsets after the "DDS " mark.
constexpr size_t kSizeField = 0, kFlagsField = 4, kHeightField = 8, kWidthField = 12,
                 kMipCountField = 24, kPixelFormatFlagsField = 76, kFourCcField = 80,
                 kBitCountField = 84, kRedMaskField = 88, kGreenMaskField = 92,
                 kBlueMaskField = 96, kAlphaMaskField = 100, kCaps2Field = 108;

constexpr uint32_t kHasMipCount = 0x20000;
constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40,
                   kLuminance = 0x20000;
constexpr uint32_t kCubeMap = 0x200, kVolume = 0x200000;

// Assembles the value byte by byte, so p needs no alignment and the result does not depend on the
// host's byte order.
uint32_t readWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Counts levels down to 1 × 1, halving each side but never below 1: 8 × 2 goes through 4 × 1 and 2
// × 1 to 1 × 1, giving 4.
uint32_t fullChainLength(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

bool readPixelFormat(const uint8_t* header, DdsFile& file) {
  const uint32_t flags = readWord(header + kPixelFormatFlagsField);
  // A four-character code takes precedence over the masks, which are then left at zero.
  if (flags & kFourCc) {
    const auto fourCc = PixelFormat(readWord(header + kFourCcField));
    if (!isBlockCompressed(fourCc)) return false;
    file.description.format = fourCc;
    return true;
  }
  ChannelMasks masks{readWord(header + kBitCountField), 0, 0, 0, 0};
  if (masks.bitsPerPixel != 8 && masks.bitsPerPixel != 16 && masks.bitsPerPixel != 24 &&
      masks.bitsPerPixel != 32) {
    return false;
  }
  if (flags & kLuminance) {
    // Luminance has its single mask in the red field; giving it to all three colours lets the mask
    // path treat the texel as grey.
    masks.red = masks.green = masks.blue = readWord(header + kRedMaskField);
  } else if (flags & kRgb) {
    masks.red = readWord(header + kRedMaskField);
    masks.green = readWord(header + kGreenMaskField);
    masks.blue = readWord(header + kBlueMaskField);
  } else if (!(flags & kAlphaOnly)) {
    return false;
  }
  if (flags & (kAlphaPixels | kAlphaOnly)) masks.alpha = readWord(header + kAlphaMaskField);
  if ((masks.red | masks.green | masks.blue | masks.alpha) == 0) return false;
  file.masks = masks;
  file.description.format = formatWithMasks(masks);
  return true;
}

}  // namespace

size_t ddsLevelSize(const DdsFile& file, uint32_t width, uint32_t height) {
  const PixelFormat format = file.description.format;
  if (isBlockCompressed(format)) {
    // Partial blocks count as whole ones: 5 × 5 texels need 2 × 2 blocks, 32 bytes in DXT1 and 64
    // in the other formats.
    const size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == PixelFormat::Dxt1 ? 8 : 16);
  }
  return size_t(width) * height * (file.masks.bitsPerPixel / 8);
}

bool parseDdsFile(const uint8_t* data, size_t size, DdsFile& file) {
  if (data == nullptr || size < kMarkSize + kHeaderSize || !startsWithDdsMark(data, size)) {
    return false;
  }
  const uint8_t* header = data + kMarkSize;
  if (readWord(header + kSizeField) != kHeaderSize) return false;
  if (readWord(header + kCaps2Field) & (kCubeMap | kVolume)) return false;
  // Drops levels and masks left from an earlier parse. A false return after this point leaves file
  // partly filled.
  file = DdsFile();
  file.description.fileFormat = ImageFileFormat::Dds;
  file.description.width = readWord(header + kWidthField);
  file.description.height = readWord(header + kHeightField);
  // Comes before the level walk because bounded sides keep the rounding and size products there
  // from overflowing.
  if (!imageSizeAcceptable(file.description.width, file.description.height)) return false;
  if (!readPixelFormat(header, file)) return false;

  uint32_t levelCount = 1;
  if (readWord(header + kFlagsField) & kHasMipCount) {
    levelCount = readWord(header + kMipCountField);
    // Writers that set the flag with a count of 0 mean a single level; a count
    // beyond the full chain cannot be real and is cut to it.
    if (levelCount == 0) levelCount = 1;
    const uint32_t full = fullChainLength(file.description.width, file.description.height);
    if (levelCount > full) levelCount = full;
  }
  file.description.levelCount = levelCount;

  size_t offset = kMarkSize + kHeaderSize;
  uint32_t width = file.description.width, height = file.description.height;
  for (uint32_t level = 0; level < levelCount; ++level) {
    const size_t levelSize = ddsLevelSize(file, width, height);
    // offset starts no larger than size and grows only by amounts that passed this test, so the
    // subtraction cannot wrap.
    if (levelSize > size - offset) return false;
    file.levels.push_back({data + offset, levelSize, width, height});
    offset += levelSize;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return true;
}

bool decodeDdsLevel(const DdsFile& file, size_t level, ArgbImage& image) {
  if (level >= file.levels.size()) return false;
  const DdsLevel& source = file.levels[level];
  const PixelFormat format = file.description.format;
  if (isBlockCompressed(format)) {
    return decodeDxtImage(format, source.data, source.size, source.width, source.height, image);
  }
  image.width = source.width;
  image.height = source.height;
  image.pixels.resize(size_t(source.width) * source.height);
  const uint32_t step = file.masks.bitsPerPixel / 8;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Rows are packed without padding, so one running index covers the whole level.
    image.pixels[i] = unpackToArgb(file.masks, source.data + i * step);
  }
  return true;
}

}  // namespace d3dx8
