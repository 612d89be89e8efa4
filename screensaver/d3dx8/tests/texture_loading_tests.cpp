// D3DXCreateTextureFromFileInMemoryEx with the engine's arguments (default
// size, no filtering, managed pool, image information) on the real device:
// every file kind, the image at the top-left of a rounded-up texture, DDS
// levels kept as stored or converted, and damaged files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/tests/fixture_pictures.h"
#include "screensaver/d3dx8/tests/test_device.h"
#include "screensaver/d3dx8/tests/texture_reading.h"

namespace {

using d3dx8::ArgbImage;
using namespace d3dx8_test;

// Gives the side a texture should have for a picture side of n. With the power-of-two limit the 5
// × 3 fixtures get 8 × 4 textures and the 8 × 8 ones stay as they are; without it both keep their
// size.
UINT deviceSide(UINT n) {
  if (!(deviceCaps().TextureCaps & D3DPTEXTURECAPS_POW2)) return n;
  UINT p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Fixes the arguments that most tests share, leaving the format, the level count and the outputs
// to vary. The default size means the picture's own, rounded as the device needs, and a colour key
// of 0 turns keying off. Tests that need another size, filter or byte count call the D3DX function
// directly.
HRESULT load(const std::vector<uint8_t>& bytes, D3DFORMAT format, UINT mipLevels,
             D3DXIMAGE_INFO* info, IDirect3DTexture8** texture) {
  return D3DXCreateTextureFromFileInMemoryEx(
      testDevice(), bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0,
      format, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, info, nullptr, texture);
}

// Releases on scope exit so a failed assertion leaks nothing.
struct TextureHolder {
  // The loader writes straight into this pointer, which would lose a texture already held, so each
  // load gets a holder of its own.
  IDirect3DTexture8* texture = nullptr;
  ~TextureHolder() {
    if (texture) IDirect3DTexture8_Release(texture);
  }
};

// Describes a fixture by a function that computes its texels, so no reference pictures are needed.
// The last field is the format the image information must report for the file, which can differ
// from the format of the texture made from it.
struct FixtureCase {
  const char* file;
  UINT width, height;
  uint32_t (*texel)(uint32_t, uint32_t, bool);
  bool withAlpha;
  int tolerance;
  D3DXIMAGE_FILEFORMAT fileFormat;
  D3DFORMAT fileFormatOfPixels;
};

// JPEG is lossy and gets a tolerance of 6, while the other kinds must match exactly. The
// compressed DDS files report their DXT format even when the test asks for an A8R8G8B8 texture.
const FixtureCase kFixtures[] = {
    {"gradient.png", 5, 3, gradientTexel, true, 0, D3DXIFF_PNG, D3DFMT_A8R8G8B8},
    {"gradient.bmp", 5, 3, gradientTexel, false, 0, D3DXIFF_BMP, D3DFMT_R8G8B8},
    {"gradient.tga", 5, 3, gradientTexel, true, 0, D3DXIFF_TGA, D3DFMT_A8R8G8B8},
    {"gradient.dds", 5, 3, gradientTexel, true, 0, D3DXIFF_DDS, D3DFMT_A8R8G8B8},
    {"quadrants.jpg", 8, 8, quadrantsTexel, false, 6, D3DXIFF_JPG, D3DFMT_R8G8B8},
    {"quadrants-dxt1.dds", 8, 8, quadrantsTexel, false, 0, D3DXIFF_DDS, D3DFMT_DXT1},
    {"quadrants-dxt5.dds", 8, 8, quadrantsTexel, true, 0, D3DXIFF_DDS, D3DFMT_DXT5},
};

// Loads each fixture as a single A8R8G8B8 level, checks the reported image information against the
// file, then compares every texel of the texture, including those outside the picture.
TEST(D3DXCreateTextureFromFileInMemoryEx, EveryKindAsA8R8G8B8AtTheTopLeft) {
  ASSERT_NE(testDevice(), nullptr) << "no Direct3D 8 device";
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = readFixture(c.file);
    ASSERT_FALSE(bytes.empty());
    D3DXIMAGE_INFO info = {};
    TextureHolder holder;
    ASSERT_EQ(load(bytes, D3DFMT_A8R8G8B8, 1, &info, &holder.texture), D3D_OK);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.Format, c.fileFormatOfPixels);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat);

    EXPECT_EQ(IDirect3DTexture8_GetLevelCount(holder.texture), 1u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(IDirect3DTexture8_GetLevelDesc(holder.texture, 0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // The texture has the rounded size, whereas the image information above holds the size of the
    // picture.
    EXPECT_EQ(desc.Width, deviceSide(c.width));
    EXPECT_EQ(desc.Height, deviceSide(c.height));
    const ArgbImage level = readLevel(holder.texture, 0);
    ASSERT_EQ(level.width, desc.Width);
    for (UINT y = 0; y < level.height; ++y) {
      for (UINT x = 0; x < level.width; ++x) {
        // Texels beyond the picture must be exactly transparent black, with no tolerance even for
        // JPEG. In an 8 × 4 texture a 5 × 3 picture covers 15 texels and leaves 17 of padding; on
        // a device that does not round there is none.
        const bool inside = x < c.width && y < c.height;
        const uint32_t expected = inside ? c.texel(x, y, c.withAlpha) : 0;
        EXPECT_LE(channelDistance(level.at(x, y), expected), inside ? c.tolerance : 0)
            << std::hex << "texel (" << x << ", " << y << ") = " << level.at(x, y)
            << ", expected " << expected;
      }
    }
  }
}

// The engine's non-power-of-two case: the image information keeps the
// picture's size while the texture is as large as the device needs.
TEST(D3DXCreateTextureFromFileInMemoryEx, NonPowerOfTwoPngKeepsItsSizeInTheInformation) {
  ASSERT_NE(testDevice(), nullptr);
  D3DXIMAGE_INFO info = {};
  TextureHolder holder;
  // The temporary vector lives until the end of the full expression, so the bytes remain valid
  // throughout the load.
  ASSERT_EQ(load(readFixture("gradient.png"), D3DFMT_A8R8G8B8, 1, &info, &holder.texture), D3D_OK);
  D3DSURFACE_DESC desc;
  IDirect3DTexture8_GetLevelDesc(holder.texture, 0, &desc);
  EXPECT_EQ(info.Width, 5u);
  EXPECT_EQ(info.Height, 3u);
  EXPECT_EQ(desc.Width, deviceSide(5));
  EXPECT_EQ(desc.Height, deviceSide(3));
}

// A size larger than the picture with no filtering: the picture stays at the
// top-left, unscaled, and the rest is transparent black. Devices that need
// powers of two get this from rounding; this one may not, so ask for it.
TEST(D3DXCreateTextureFromFileInMemoryEx, ExplicitLargerSizePlacesThePictureAtTheTopLeft) {
  ASSERT_NE(testDevice(), nullptr);
  const std::vector<uint8_t> bytes = readFixture("gradient.png");
  D3DXIMAGE_INFO info = {};
  TextureHolder holder;
  // Called directly because load() always passes the default size. Here 8 × 4 is explicit, so
  // there is padding to check on any device.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(testDevice(), bytes.data(), UINT(bytes.size()), 8,
                                                4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr,
                                                &holder.texture),
            D3D_OK);
  EXPECT_EQ(info.Width, 5u);
  EXPECT_EQ(info.Height, 3u);
  const ArgbImage level = readLevel(holder.texture, 0);
  ASSERT_EQ(level.width, 8u);
  ASSERT_EQ(level.height, 4u);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 8; ++x)
      EXPECT_EQ(level.at(x, y), x < 5 && y < 3 ? gradientTexel(x, y) : 0u) << x << ", " << y;
}

// With D3DFMT_UNKNOWN a DDS file's blocks go into the texture untouched when
// the device takes them; anything the device lacks becomes 32-bit.
TEST(D3DXCreateTextureFromFileInMemoryEx, UnknownFormatKeepsTheFilesFormat) {
  ASSERT_NE(testDevice(), nullptr);
  // stored is the format expected when the device supports it, and fallback the one expected
  // otherwise. The 24-bit BMP is expected as X8R8G8B8 in either case.
  struct Case {
    const char* file;
    D3DFORMAT stored;
    D3DFORMAT fallback;
    size_t blockBytes;  // 0: uncompressed
  };
  const Case cases[] = {
      {"quadrants-dxt1.dds", D3DFMT_DXT1, D3DFMT_A8R8G8B8, 8},
      {"quadrants-dxt5.dds", D3DFMT_DXT5, D3DFMT_A8R8G8B8, 16},
      {"gradient.dds", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
      {"gradient.png", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
      {"gradient.bmp", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = readFixture(c.file);
    TextureHolder holder;
    ASSERT_EQ(load(bytes, D3DFMT_UNKNOWN, 1, nullptr, &holder.texture), D3D_OK);
    D3DSURFACE_DESC desc;
    IDirect3DTexture8_GetLevelDesc(holder.texture, 0, &desc);
    // Which format is right depends on the device, so it is asked first and the expectation
    // follows the answer.
    const bool kept = deviceTakes(c.stored);
    if (!kept) std::printf("%s: the device lacks its format, converted\n", c.file);
    EXPECT_EQ(desc.Format, kept ? c.stored : c.fallback);
    if (kept && c.blockBytes != 0) {
      // 8 × 8: two rows of two blocks, exactly as stored after the header.
      const std::vector<uint8_t> stored(bytes.begin() + 128, bytes.end());
      EXPECT_EQ(readLevelBytes(holder.texture, 0, 2 * c.blockBytes, 2), stored);
    }
  }
}

TEST(D3DXCreateTextureFromFileInMemoryEx, StoredMipLevelsAreCopiedAsStored) {
  ASSERT_NE(testDevice(), nullptr);
  const std::vector<uint8_t> bytes = readFixture("quadrants-mips.dds");
  D3DXIMAGE_INFO info = {};
  TextureHolder holder;
  // With D3DX_DEFAULT as the level count, the texture is expected to have the four levels that the
  // file stores.
  ASSERT_EQ(load(bytes, D3DFMT_UNKNOWN, D3DX_DEFAULT, &info, &holder.texture), D3D_OK);
  EXPECT_EQ(info.MipLevels, 4u);
  ASSERT_EQ(IDirect3DTexture8_GetLevelCount(holder.texture), 4u);
  // Levels follow one another without gaps, at 4 bytes per texel. Sides of 8, 4, 2 and 1 take 256,
  // 64, 16 and 4 bytes, so the levels start at 128, 384, 448 and 464.
  size_t offset = 128;
  for (UINT level = 0, side = 8; level < 4; ++level, side /= 2) {
    const std::vector<uint8_t> stored(bytes.begin() + offset, bytes.begin() + offset + side * side * 4);
    EXPECT_EQ(readLevelBytes(holder.texture, level, side * 4, side), stored) << "level " << level;
    offset += stored.size();
  }
}

// Lower levels are the box-filtered level above, padding included.
TEST(D3DXCreateTextureFromFileInMemoryEx, FullChainIsBoxFiltered) {
  ASSERT_NE(testDevice(), nullptr);
  TextureHolder holder;
  ASSERT_EQ(load(readFixture("gradient.png"), D3DFMT_A8R8G8B8, 0, nullptr, &holder.texture), D3D_OK);
  D3DSURFACE_DESC desc;
  IDirect3DTexture8_GetLevelDesc(holder.texture, 0, &desc);
  UINT expectedLevels = 1;
  // The chain runs until the longer side reaches 1. A texture rounded to 8 × 4 has 4 levels, and
  // one left at 5 × 3 has 3, as 5 halves to 2 and then to 1.
  for (UINT side = std::max(desc.Width, desc.Height); side > 1; side /= 2) ++expectedLevels;
  ASSERT_EQ(IDirect3DTexture8_GetLevelCount(holder.texture), expectedLevels);
  ArgbImage above = readLevel(holder.texture, 0);
  for (UINT level = 1; level < expectedLevels; ++level) {
    const ArgbImage actual = readLevel(holder.texture, level);
    // Each level is compared with the halved form of the level read from the texture, not of a
    // separately computed chain, so a fault is reported at the level where it arises.
    EXPECT_EQ(actual.pixels, d3dx8::halveImage(above).pixels) << "level " << level;
    above = actual;
  }
}

// Covers two pixel layouts that have to be converted to A8R8G8B8: a compressed block with explicit
// alpha, and 32-bit pixels whose channel masks are in another order.
TEST(D3DXCreateTextureFromFileInMemoryEx, Dxt3AndUnknownMasksAreConverted) {
  ASSERT_NE(testDevice(), nullptr);
  // One DXT3 block: alpha nibbles 0..15, colour red throughout.
  std::vector<uint8_t> block = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  // 2 × 1 pixels with red and blue masks swapped (no Direct3D 8 format has them).
  const std::vector<uint8_t> swapped = {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<uint32_t> expected;
  };
  // The block's alpha bytes hold two texels each, low nibble first, so 0x10 gives 0 and then 1.
  // Multiplying by 17 widens 4 bits to 8: 0 stays 0, 10 becomes 170 and 15 becomes 255. The zero
  // colour indices all pick the first colour, 0xF800, which is pure red.
  std::vector<uint32_t> dxt3;
  for (uint32_t i = 0; i < 16; ++i) dxt3.push_back((i * 17) << 24 | 0xFF0000);
  // In the second file the red mask covers the lowest byte, so the bytes 11 22 33 44 mean red
  // 0x11, green 0x22, blue 0x33 and alpha 0x44, which is 0x44112233 as ARGB.
  const Case cases[] = {
      {"DXT3", makeDds(4, 4, {0x4, 0x33545844, 0, 0, 0, 0, 0}, block), dxt3},
      {"A8B8G8R8", makeDds(2, 1, {0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, swapped),
       {0x44112233, 0xDDAABBCC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureHolder holder;
    ASSERT_EQ(load(c.file, D3DFMT_A8R8G8B8, 1, nullptr, &holder.texture), D3D_OK);
    const ArgbImage level = readLevel(holder.texture, 0);
    // The width follows from the texel count: 16 texels are the 4 × 4 block and 2 are the 2 × 1
    // picture. Index 6 of the block is then texel (2, 1).
    const uint32_t width = c.expected.size() == 16 ? 4 : 2;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(level.at(uint32_t(i % width), uint32_t(i / width)), c.expected[i]) << i;
    }
    // "Keep the file's format" cannot keep masks Direct3D lacks.
    TextureHolder kept;
    ASSERT_EQ(load(c.file, D3DFMT_UNKNOWN, 1, nullptr, &kept.texture), D3D_OK);
    D3DSURFACE_DESC desc;
    IDirect3DTexture8_GetLevelDesc(kept.texture, 0, &desc);
    // Only the swapped-mask file, the one with two texels, has a fixed answer here. What the DXT3
    // file becomes depends on the device, so for that one it is enough that loading succeeds.
    if (c.expected.size() == 2) {
      EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    }
  }
}

TEST(D3DXCreateTextureFromFileInMemoryEx, R5G6B5DdsIsKeptWhenTheDeviceTakesIt) {
  ASSERT_NE(testDevice(), nullptr);
  // Little-endian 16-bit texels: 0xF800 red, 0x07E0 green, 0x001F blue and 0xFFFF white. Two
  // texels make a 4-byte row, which is the row size read back below.
  const std::vector<uint8_t> pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
  const std::vector<uint8_t> file = makeDds(2, 2, {0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0}, pixels);
  TextureHolder holder;
  ASSERT_EQ(load(file, D3DFMT_UNKNOWN, 1, nullptr, &holder.texture), D3D_OK);
  D3DSURFACE_DESC desc;
  IDirect3DTexture8_GetLevelDesc(holder.texture, 0, &desc);
  // The skip comes after the load, so loading must succeed even on a device without this format;
  // just the check for unchanged bytes is dropped.
  if (!deviceTakes(D3DFMT_R5G6B5)) GTEST_SKIP() << "device has no R5G6B5 textures";
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(readLevelBytes(holder.texture, 0, 4, 2), pixels);
}

// Every prefix of every fixture, each in a heap block of exactly its size.
TEST(D3DXCreateTextureFromFileInMemoryEx, TruncatedFilesFail) {
  ASSERT_NE(testDevice(), nullptr);
  for (const FixtureCase& c : kFixtures) {
    const std::vector<uint8_t> bytes = readFixture(c.file);
    // Starts at 1 because an empty block is refused with a different code, which the next test
    // checks, and stops one byte short of the complete file.
    for (size_t size = 1; size < bytes.size(); ++size) {
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + size);
      for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN}) {
        // The junk value shows that a failed load clears the output and does not merely leave it
        // alone.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(load(prefix, format, 1, nullptr, &texture), D3DXERR_INVALIDDATA)
            << c.file << " cut to " << size;
        EXPECT_EQ(texture, nullptr);
      }
    }
  }
}

TEST(D3DXCreateTextureFromFileInMemoryEx, TinyAndEmptyBlocksFail) {
  ASSERT_NE(testDevice(), nullptr);
  // The blocks hold "D", "DD" and "DDS", each a partial match for the four-byte DDS signature.
  // Each allocation is exactly that size, so a loader that compared all four bytes would read past
  // its end.
  for (UINT size = 1; size < 4; ++size) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memcpy(block.get(), "DDS", size);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(testDevice(), block.get(), size, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                                  0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA)
        << size;
    EXPECT_EQ(texture, nullptr);
  }
  IDirect3DTexture8* texture = nullptr;
  const uint8_t byte = 0;
  // A size of zero counts as a bad argument, not as damaged data, hence D3DERR_INVALIDCALL even
  // though the pointer is valid.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(testDevice(), &byte, 0, D3DX_DEFAULT, D3DX_DEFAULT,
                                                1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr,
                                                nullptr, &texture),
            D3DERR_INVALIDCALL);
}

// Scaling is not part of this layer: asking for it fails rather than
// silently giving an unscaled picture.
TEST(D3DXCreateTextureFromFileInMemoryEx, ScalingFiltersAreRefused) {
  ASSERT_NE(testDevice(), nullptr);
  const std::vector<uint8_t> bytes = readFixture("gradient.png");
  IDirect3DTexture8* texture = nullptr;
  // The file is intact and the other arguments match those of load(), so the linear filter alone
  // causes the refusal. It is refused even where the device could take the picture at its own
  // size.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(testDevice(), bytes.data(), UINT(bytes.size()),
                                                D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_DEFAULT,
                                                0, nullptr, nullptr, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
