// The plug-in writing into a real Direct3D 9 texture (wined3d under Wine).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/reference_picture.h"
#include "cinefeed/media/tests/win/media_plugin_api.h"
#include "cinefeed/media/tests/win/real_device.h"

namespace {

using namespace lks::media::testing;

// Reads the texture back row by row into tightly packed memory.
std::vector<std::uint8_t> readBack(IDirect3DTexture9* texture, int width, int height) {
  // Sized for packed rows of width * 4 bytes. A failed lock returns an empty vector instead, which
  // the caller can tell from a picture.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  D3DLOCKED_RECT locked = {};
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
  // The driver chooses the pitch, which may be larger than width * 4, so one copy of the whole
  // block would carry padding into the pixels.
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + y * width * 4, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                width * 4);
  texture->UnlockRect(0);
  return pixels;
}

TEST(CinefeedRealDevice, VideoFrameAndImageLandInADirect3D9Texture) {
  MediaPluginApi plugin;
  ASSERT_TRUE(plugin.load());
  RealDevice device;
  ASSERT_NE(device.device(), nullptr) << "no Direct3D 9 device";

  IDirect3DTexture9* video = device.createTexture(33, 19);
  ASSERT_NE(video, nullptr);
  const std::wstring path = MediaPluginApi::path(fixturePath("clip_33x19.ivf"));
  const std::int32_t handle = plugin.createVideo(path.c_str(), static_cast<std::int32_t>(path.size()));
  ASSERT_GE(handle, 0);
  plugin.setVideoTexture(handle, video);
  // The middle of frame 7: 7.5 / 30 = 0.25 s, which times 30 truncates to 7.
  plugin.setVideoTime(handle, 7.5f / 30.0f);
  plugin.renderEvent(1000);
  const ReferenceClip reference(fixturePath("clip_33x19.i420"), 33, 19);
  const std::vector<std::uint8_t> pixels = readBack(video, 33, 19);
  ASSERT_FALSE(pixels.empty());
  // The pitch is 33 * 4 because readBack has already dropped the padding. With none left to
  // inspect, paddingOk is not checked here.
  const PictureDifference difference = compareBottomUp(reference, 7, pixels.data(), 33 * 4, 33, 19, 0);
  EXPECT_EQ(difference.largest, 0);
  EXPECT_TRUE(difference.alphaOk);
  // The video goes first because the plug-in still holds the texture pointer, and Release may free
  // the texture.
  plugin.destroyVideo(handle);
  video->Release();

  IDirect3DTexture9* image = device.createTexture(64, 32);
  ASSERT_NE(image, nullptr);
  const std::wstring imagePath = MediaPluginApi::path(fixturePath("opaque_64x32.webp"));
  ASSERT_TRUE(plugin.getTextureData(imagePath.c_str(), static_cast<std::int32_t>(imagePath.size()), image));
  const std::vector<std::uint8_t> imagePixels = readBack(image, 64, 32);
  const std::vector<std::uint8_t> pam = readBytes(fixturePath("opaque_64x32.pam"));
  // Guards the subtraction below, which would step in front of the buffer if the file were shorter
  // than the picture.
  ASSERT_GE(pam.size(), imagePixels.size());
  // A PAM file is a text header followed by raw pixels. Counting 64 * 32 * 4 = 8192 bytes back
  // from the end finds the first pixel without parsing the header.
  const std::uint8_t* rgba = pam.data() + pam.size() - imagePixels.size();
  int mismatches = 0;
  // Counts wrong pixels rather than stopping at the first, comparing BGRA in the texture with RGBA
  // in the file.
  for (std::size_t i = 0; i < imagePixels.size(); i += 4)
    mismatches += imagePixels[i] != rgba[i + 2] || imagePixels[i + 1] != rgba[i + 1] ||
                  imagePixels[i + 2] != rgba[i] || imagePixels[i + 3] != rgba[i + 3];
  EXPECT_EQ(mismatches, 0);
  image->Release();
}

}  // namespace
