// D3DXSaveSurfaceToFile: surfaces of several layouts and the device's back
// buffer saved as BMP, read back and compared texel by texel.
#include <gtest/gtest.h>

#include <cstdio>

#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/pixel_format.h"
#include "screensaver/d3dx8/tests/fixture_pictures.h"
#include "screensaver/d3dx8/tests/test_device.h"

namespace {

using d3dx8::ArgbImage;
using d3dx8_test::testDevice;

// The two round-trip tests write this one relative path, and readSaved deletes it after each read.
// The refusal test relies on that, because it ends by checking that the file does not exist.
constexpr const char* kSavedFile = "d3dx8_saved_surface.bmp";

// The raw bytes stay beside the decoded picture so that a test can check header fields the decoder
// does not pass on. If the file could not be opened, bytes is empty and decoded stays false.
struct SavedPicture {
  std::vector<uint8_t> bytes;
  ArgbImage image;
  bool decoded = false;
};

SavedPicture readSaved() {
  SavedPicture saved;
  std::FILE* file = std::fopen(kSavedFile, "rb");
  if (file == nullptr) return saved;
  uint8_t buffer[4096];
  // A count of zero ends the loop both at the end of the file and on a read error, so a short read
  // shows up later as a failed decode or a mismatch.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    saved.bytes.insert(saved.bytes.end(), buffer, buffer + n);
  }
  std::fclose(file);
  // Removal comes after fclose, since Windows will not normally delete an open file, and before
  // decoding, so a picture that fails to decode leaves nothing behind either.
  std::remove(kSavedFile);
  d3dx8::ImageDescription description;
  saved.decoded = d3dx8::decodeImageFile(saved.bytes.data(), saved.bytes.size(), saved.image, description);
  return saved;
}

// Each texel different in every channel the layout has.
uint32_t pattern(uint32_t x, uint32_t y) {
  // The fields are joined with OR, so each must stay within its byte. For the 5 × 3 surface the
  // largest values are at (4, 2): 0xB0, 0x43, 0x85 and 0x66, giving 0xB0438566. A larger surface
  // breaks this: at y = 4 green becomes 0x105 and spills into red, and at x = 7 alpha no longer
  // fits.
  return (0x30 + 0x20 * x) << 24 | (0x10 * x + 3) << 16 | (0x40 * y + 5) << 8 | (0x11 * (x + y));
}

TEST(D3DXSaveSurfaceToFile, ImageSurfacesRoundTrip) {
  IDirect3DDevice8* device = testDevice();
  ASSERT_NE(device, nullptr) << "no Direct3D 8 device";
  struct Case {
    D3DFORMAT format;
    uint16_t bitsPerPixel;
  };
  // The second number is the depth expected in the BMP, not that of the surface: layouts with
  // alpha are written as 32 bits, those without as 24, so the 16-bit formats are widened.
  const Case cases[] = {{D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 24}, {D3DFMT_R5G6B5, 24},
                        {D3DFMT_A1R5G5B5, 32}};
  constexpr UINT kWidth = 5, kHeight = 3;  // odd width: padded 24-bit rows
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(IDirect3DDevice8_CreateImageSurface(device, kWidth, kHeight, c.format, &surface))) {
      continue;  // the layout does not exist on this device
    }
    d3dx8::ChannelMasks masks;
    // The cast relies on PixelFormat using the same numbers as D3DFORMAT.
    ASSERT_TRUE(d3dx8::masksOf(static_cast<d3dx8::PixelFormat>(c.format), masks));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(IDirect3DSurface8_LockRect(surface, &locked, nullptr, 0), D3D_OK);
    ArgbImage expected{kWidth, kHeight, {}};
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        // Pitch is in bytes and may exceed the width of a row. Multiplying before dividing keeps
        // the offset exact: texel 3 of a 16-bit row is at 3 * 16 / 8 = 6.
        uint8_t* texel = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * masks.bitsPerPixel / 8;
        d3dx8::packFromArgb(masks, pattern(x, y), texel);
        // The expected colour is read back from the packed texel, not taken from pattern(), so the
        // precision a 16-bit layout loses is already in it and the comparison can be exact.
        expected.pixels.push_back(d3dx8::unpackToArgb(masks, texel));
      }
    }
    // The lock has to end before the save, as Direct3D 8 does not let a locked surface be locked
    // again.
    IDirect3DSurface8_UnlockRect(surface);

    ASSERT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
    const SavedPicture saved = readSaved();
    // Released ahead of the checks below, because a failing ASSERT returns from the test at once.
    IDirect3DSurface8_Release(surface);
    ASSERT_TRUE(saved.decoded);
    ASSERT_GT(saved.bytes.size(), 30u);
    // Offset 28 is the low byte of the BMP bit count: 14 bytes of file header, then 14 into the
    // information header. The size check above keeps the index in range.
    EXPECT_EQ(saved.bytes[28], c.bitsPerPixel);
    ASSERT_EQ(saved.image.width, kWidth);
    ASSERT_EQ(saved.image.height, kHeight);
    EXPECT_EQ(saved.image.pixels, expected.pixels);
  }
}

TEST(D3DXSaveSurfaceToFile, BackBufferAndPartOfIt) {
  IDirect3DDevice8* device = testDevice();
  ASSERT_NE(device, nullptr);
  // Left half green, right half blue.
  const D3DRECT left = {0, 0, LONG(d3dx8_test::kBackBufferWidth / 2), LONG(d3dx8_test::kBackBufferHeight)};
  const D3DRECT right = {LONG(d3dx8_test::kBackBufferWidth / 2), 0, LONG(d3dx8_test::kBackBufferWidth),
                         LONG(d3dx8_test::kBackBufferHeight)};
  // Right and bottom edges are exclusive, so the two clears meet at x = 32 without overlapping and
  // cover the whole 64 × 32 buffer.
  ASSERT_EQ(IDirect3DDevice8_Clear(device, 1, &left, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  ASSERT_EQ(IDirect3DDevice8_Clear(device, 1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  IDirect3DSurface8* backBuffer = nullptr;
  ASSERT_EQ(IDirect3DDevice8_GetBackBuffer(device, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);

  ASSERT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_BMP, backBuffer, nullptr, nullptr), D3D_OK);
  SavedPicture saved = readSaved();
  ASSERT_TRUE(saved.decoded);
  ASSERT_EQ(saved.image.width, d3dx8_test::kBackBufferWidth);
  ASSERT_EQ(saved.image.height, d3dx8_test::kBackBufferHeight);
  // Opposite corners show that the halves were not swapped, and the 0xFF alpha that the saved
  // picture reads back as opaque.
  EXPECT_EQ(saved.image.at(0, 0), 0xFF00FF00u);
  EXPECT_EQ(saved.image.at(d3dx8_test::kBackBufferWidth - 1, d3dx8_test::kBackBufferHeight - 1), 0xFF0000FFu);

  // A rectangle across the seam: 4 × 2 texels, two green then two blue.
  const RECT part = {LONG(d3dx8_test::kBackBufferWidth / 2 - 2), 5, LONG(d3dx8_test::kBackBufferWidth / 2 + 2), 7};
  // With a 64-wide buffer the rectangle runs from x = 30 to 34 and y = 5 to 7, so the seam at 32
  // falls in its middle.
  ASSERT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_BMP, backBuffer, nullptr, &part), D3D_OK);
  saved = readSaved();
  ASSERT_TRUE(saved.decoded);
  ASSERT_EQ(saved.image.width, 4u);
  ASSERT_EQ(saved.image.height, 2u);
  const std::vector<uint32_t> row = {0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF};
  EXPECT_EQ(std::vector<uint32_t>(saved.image.pixels.begin(), saved.image.pixels.begin() + 4), row);
  EXPECT_EQ(std::vector<uint32_t>(saved.image.pixels.begin() + 4, saved.image.pixels.end()), row);
  IDirect3DSurface8_Release(backBuffer);
}

TEST(D3DXSaveSurfaceToFile, RefusesWhatItCannotWrite) {
  IDirect3DDevice8* device = testDevice();
  ASSERT_NE(device, nullptr);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(IDirect3DDevice8_CreateImageSurface(device, 4, 4, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  // The surface is 4 × 4, so a right edge of 6 lies beyond it, while the second rectangle lies
  // inside but has left equal to right and thus no width.
  const RECT outside = {2, 2, 6, 3};
  const RECT empty = {1, 1, 1, 3};
  EXPECT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_PNG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_BMP, surface, nullptr, &outside), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_BMP, surface, nullptr, &empty), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFile(nullptr, D3DXIFF_BMP, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFile(kSavedFile, D3DXIFF_BMP, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveSurfaceToFile("no_such_folder/x.bmp", D3DXIFF_BMP, surface, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // None of the refused calls may leave a file behind, not even an empty one.
  EXPECT_EQ(std::fopen(kSavedFile, "rb"), nullptr);
  IDirect3DSurface8_Release(surface);
}

}  // namespace
