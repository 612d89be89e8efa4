/*
 * Checks reading the size of a WebP file and decoding it into a texture, both against reference
 * images and with files or textures that fail. Each test first mounts the directory file system as
 * "file", then decodes fixtures into a MemoryTexture, which takes the place of the host's texture
 * and records its locks and unlocks. The assertions cover the return values, the bytes written and
 * whether the texture was locked at all.
 */
#include "cinefeed/media/image_texture.h"

#include <gtest/gtest.h>

#include "cinefeed/file_system/common_file_system.h"
#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/file_system/tests/temp_dir.h"
#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/memory_texture.h"
#include "cinefeed/media/tests/pam_image.h"

namespace lks::media {
namespace {

using namespace lks::media::testing;

// Marks bytes that nothing has written, so a stray write into the row padding shows up.
constexpr std::uint8_t fill = 0xCD;

class ImageTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_system::FileSystemManager::instance().mount(L"file", std::make_shared<file_system::CommonFileSystem>());
  }
  MemoryTextureAccess textures;
};

// Top-down rows at the pitch, B, G, R, A as decoded (no premultiplication),
// padding untouched: compared with dwebp's RGBA output.
TEST_F(ImageTextureTest, DecodesIntoTheTextureLikeTheReferenceDecoder) {
  for (const char* name : {"opaque_64x32", "alpha_16x8"}) {
    const PamImage reference = readPam(fixturePath(std::string(name) + ".pam"));
    const std::wstring path = widen(fixturePath(std::string(name) + ".webp"));
    int width = -1;
    int height = -1;
    ASSERT_TRUE(readImageSize(path, width, height)) << name;
    EXPECT_EQ(width, reference.width) << name;
    EXPECT_EQ(height, reference.height) << name;
    // Once with rows packed tightly and once with 20 spare bytes: for a width of 16 the pitch is
    // 64, then 84.
    for (const int pitch : {width * 4, width * 4 + 20}) {
      SCOPED_TRACE(::testing::Message() << name << " pitch " << pitch);
      MemoryTexture texture(width, height, pitch, fill);
      ASSERT_TRUE(decodeImageIntoTexture(path, &texture, textures));
      ASSERT_EQ(texture.locks.size(), 1u);
      EXPECT_EQ(texture.locks[0].width, width);
      EXPECT_EQ(texture.locks[0].height, height);
      EXPECT_EQ(texture.unlocks, 1);
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = texture.bytes.data() + y * pitch;
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* rgba = reference.pixel(x, y);
          const std::uint8_t* bgra = row + 4 * x;
          // The reference holds R, G, B, A and the texture B, G, R, A, so bytes 0 and 2 trade
          // places while green and alpha stay.
          ASSERT_TRUE(bgra[0] == rgba[2] && bgra[1] == rgba[1] && bgra[2] == rgba[0] && bgra[3] == rgba[3])
              << "pixel " << x << "," << y;
        }
        for (int byte = width * 4; byte < pitch; ++byte) ASSERT_EQ(row[byte], fill) << "padding of row " << y;
      }
    }
  }
}

TEST_F(ImageTextureTest, AlphaImageKeepsTheColourOfTransparentPixels) {
  MemoryTexture texture(16, 8);
  ASSERT_TRUE(decodeImageIntoTexture(widen(fixturePath("alpha_16x8.webp")), &texture, textures));
  int transparentWithColour = 0;
  // Only columns 0 to 7 are visited, where the fixture is fully transparent. A row of the texture
  // is 16 × 4 = 64 bytes.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t* pixel = texture.bytes.data() + y * 64 + x * 4;
      EXPECT_EQ(pixel[3], 0);
      transparentWithColour += (pixel[0] | pixel[1] | pixel[2]) != 0;
    }
  EXPECT_GT(transparentWithColour, 0) << "premultiplied output would be black";
}

TEST_F(ImageTextureTest, FilesThatCannotBeReadGiveClearResults) {
  file_system::testing::TempDir dir;
  file_system::testing::writeFile(dir.path() / "empty.webp", "");
  struct Case {
    const char* what;
    std::wstring path;
    bool result;
    int width;  // both sizes
  };
  // A file that opens but is not WebP counts as a success of size 0 by 0, while a missing or empty
  // one fails and leaves the outputs at their preset -1. Decoding gives the same result as reading
  // the size, and no case gets as far as a lock.
  const Case cases[] = {
      {"missing file", widen(fixturePath("missing.webp")), false, -1},
      {"empty file", file_system::testing::widePath(dir.path() / "empty.webp"), false, -1},
      {"not WebP", widen(fixturePath("not_an_image.webp")), true, 0},
      {"unregistered usage name", L"pack://opaque_64x32.webp", false, -1},
  };
  for (const Case& c : cases) {
    int width = -1;
    int height = -1;
    EXPECT_EQ(readImageSize(c.path, width, height), c.result) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.width) << c.what;
    MemoryTexture texture(4, 4);
    EXPECT_EQ(decodeImageIntoTexture(c.path, &texture, textures), c.result) << c.what;
    EXPECT_TRUE(texture.locks.empty()) << c.what;
  }
}

TEST_F(ImageTextureTest, LockFailureAndNullTextureWriteNothing) {
  const std::wstring path = widen(fixturePath("opaque_64x32.webp"));
  MemoryTexture texture(64, 32);
  texture.failLocks = true;
  // A refused lock still returns true, but no unlock may follow it.
  EXPECT_TRUE(decodeImageIntoTexture(path, &texture, textures));
  EXPECT_EQ(texture.unlocks, 0);
  // All 64 × 32 × 4 = 8192 bytes still hold the value the texture started with.
  EXPECT_EQ(std::count(texture.bytes.begin(), texture.bytes.end(), 0xCD), 64 * 32 * 4);
  // Unlike a refused lock, a null texture is an error, and it is turned down before any lock is
  // tried.
  EXPECT_FALSE(decodeImageIntoTexture(path, nullptr, textures));
  EXPECT_EQ(textures.nullLocks, 0);
}

}  // namespace
}  // namespace lks::media
