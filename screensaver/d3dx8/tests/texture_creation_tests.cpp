// D3DXCreateTexture on the real device: sizes rounded the way the device
// needs, level 0 reported back, and bad arguments refused.
#include <gtest/gtest.h>

#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/tests/test_device.h"

namespace {

using d3dx8_test::deviceCaps;
using d3dx8_test::testDevice;

// The side a texture gets on this device: rounded up to a power of two only
// when the device asks for that.
UINT deviceSide(UINT n) {
  // On a device limited to powers of two, 320 becomes 512, 240 becomes 256, and 256 stays as it
  // is, because the loop stops at the first power not below n.
  if (!(deviceCaps().TextureCaps & D3DPTEXTURECAPS_POW2)) return n;
  UINT p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Each case lists the requested size, level count and format, then what level 0 and the texture
// must report. Expected sizes that depend on the device go through deviceSide, so the test holds
// with or without the power-of-two limit.
TEST(D3DXCreateTexture, RoundsToWhatTheDeviceSupports) {
  IDirect3DDevice8* device = testDevice();
  ASSERT_NE(device, nullptr) << "no Direct3D 8 device";
  std::printf("device texture caps 0x%lx, max %lu x %lu\n", deviceCaps().TextureCaps,
              deviceCaps().MaxTextureWidth, deviceCaps().MaxTextureHeight);
  struct Case {
    UINT width, height, levels;
    D3DFORMAT format;
    UINT expectedWidth, expectedHeight, expectedLevels;
  };
  // A width of D3DX_DEFAULT and a height of 0 both come out as 256. A level count of 0 or
  // D3DX_DEFAULT asks for the full chain: 16 × 4, 8 × 2, 4 × 1, 2 × 1 and 1 × 1 make 5 levels.
  const Case cases[] = {
      {320, 240, 1, D3DFMT_A8R8G8B8, deviceSide(320), deviceSide(240), 1},
      {256, 64, 1, D3DFMT_A8R8G8B8, 256, 64, 1},
      {D3DX_DEFAULT, 0, 1, D3DFMT_A8R8G8B8, 256, 256, 1},
      {16, 4, 0, D3DFMT_A8R8G8B8, 16, 4, 5},
      {16, 4, D3DX_DEFAULT, D3DFMT_X8R8G8B8, 16, 4, 5},
      {5, 3, 1, D3DFMT_UNKNOWN, deviceSide(5), deviceSide(3), 1},
  };
  for (const Case& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, c.width, c.height, c.levels, 0, c.format,
                                D3DPOOL_MANAGED, &texture),
              D3D_OK)
        << c.width << " x " << c.height;
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(IDirect3DTexture8_GetLevelDesc(texture, 0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.expectedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(desc.Height, c.expectedHeight) << c.width << " x " << c.height;
    EXPECT_EQ(IDirect3DTexture8_GetLevelCount(texture), c.expectedLevels);
    // An unknown format has to resolve to A8R8G8B8, while a named one is kept.
    EXPECT_EQ(desc.Format, c.format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : c.format);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    IDirect3DTexture8_Release(texture);
  }
}

TEST(D3DXCreateTexture, RenderTargetInTheBackBufferFormat) {
  IDirect3DDevice8* device = testDevice();
  ASSERT_NE(device, nullptr);
  D3DDISPLAYMODE mode;
  // The shared device is windowed and was created with the desktop's format, so the display mode
  // gives the back buffer's format. Render targets must live in the default pool, unlike the
  // managed textures above.
  ASSERT_EQ(IDirect3DDevice8_GetDisplayMode(device, &mode), D3D_OK);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 128, 64, 1, D3DUSAGE_RENDERTARGET, mode.Format,
                              D3DPOOL_DEFAULT, &texture),
            D3D_OK);
  D3DSURFACE_DESC desc;
  IDirect3DTexture8_GetLevelDesc(texture, 0, &desc);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Format, mode.Format);
  IDirect3DTexture8_Release(texture);
}

TEST(D3DXCreateTexture, RefusesMissingArguments) {
  // A non-null junk value, never dereferenced, shows that a refused call still sets the output to
  // null.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  EXPECT_EQ(D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  ASSERT_NE(testDevice(), nullptr);
  EXPECT_EQ(D3DXCreateTexture(testDevice(), 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
            D3DERR_INVALIDCALL);
}

TEST(D3DXCheckTextureRequirements, ReportsWithoutCreating) {
  ASSERT_NE(testDevice(), nullptr);
  // The arguments are read and then overwritten with what a texture would get. Zero levels asks
  // for the full chain, and the unknown format for the default one.
  UINT width = 1000, height = 3, levels = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  ASSERT_EQ(D3DXCheckTextureRequirements(testDevice(), &width, &height, &levels, 0, &format,
                                         D3DPOOL_MANAGED),
            D3D_OK);
  EXPECT_EQ(width, deviceSide(1000));
  EXPECT_EQ(height, deviceSide(3));
  // The longer side sets the chain length. Rounded to 1024 it needs 11 levels; left at 1000 it
  // needs 10, since halving rounds down.
  UINT chain = 1;
  for (UINT side = deviceSide(1000); side > 1; side /= 2) ++chain;
  EXPECT_EQ(levels, chain);
  EXPECT_EQ(format, D3DFMT_A8R8G8B8);
}

}  // namespace
