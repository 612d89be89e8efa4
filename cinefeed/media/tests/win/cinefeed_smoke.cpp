// One run of the shipped x86 cinefeed.dll as the game's player uses it: a
// video from a pack played into a texture by render event 1000, and one WebP
// image into a texture.
#include <cstdio>
#include <fstream>

#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/pam_image.h"
#include "cinefeed/media/tests/reference_picture.h"
#include "cinefeed/media/tests/win/media_plugin_api.h"
#include "cinefeed/media/tests/win/test_texture.h"
#include "testing/win/module_exports.h"
#include "testing/win/module_imports.h"

using namespace lks::media::testing;

namespace {

// Number of checks that failed so far; it decides both the early exit and the process result.
int g_failures = 0;

// Prints one line per check and goes on after a failure. The negated bool adds 1 for a failure and
// 0 otherwise.
void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  g_failures += !ok;
}

std::string fileBytes(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
  // Without an argument the bare file name is left to the system's DLL search.
  const char* path = argc > 1 ? argv[1] : "cinefeed.dll";
  std::printf("loading %s\n", path);
  MediaPluginApi api;
  check(api.load(path), "cinefeed.dll loads and all thirteen exports bind by plain name");
  if (!api.module) return 1;
  check(moduleExportNames(api.module) == MediaPluginApi::expectedExportNames(), "exactly the thirteen exports");
  bool importsOk = true;
  for (const std::string& name : moduleImportNames(api.module))
    importsOk = importsOk && (name == "KERNEL32.DLL" || name == "MSVCRT.DLL");
  check(importsOk, "imports only KERNEL32 and msvcrt");
  // An export that failed to bind is a null pointer, and the calls below use the pointers
  // unchecked, so a failure up to here ends the run.
  if (g_failures) return 1;

  lks::file_system::testing::PackImage pack;
  pack.add(u"video.ivf", fileBytes(fixturePath("clip_32x24.ivf")));
  {
    // The inner scope closes the stream, which flushes the pack to disk before usePack opens it.
    std::ofstream out("smoke.pack", std::ios::binary | std::ios::trunc);
    const std::string bytes = pack.bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::wstring packPath = L"smoke.pack";
  check(api.usePack(packPath.c_str(), static_cast<std::int32_t>(packPath.size())), "the pack mounts");
  const std::wstring videoPath = L"pack://video.ivf";
  const std::int32_t handle = api.createVideo(videoPath.c_str(), static_cast<std::int32_t>(videoPath.size()));
  check(handle >= 0 && handle <= 32767, "a video from the pack opens");
  // A pitch of 128 + 16 = 144 bytes leaves 16 bytes of padding per row for the later check that
  // they were not written.
  TestTexture texture(32, 24, 32 * 4 + 16, 0xCD);
  api.setVideoTexture(handle, &texture);
  api.playVideo(handle, 0, -1);
  // The float 0.1 is slightly above one tenth, so ten steps do not fall short of 1.0 and the time
  // truncates to frame 30, not 29. The clip lasts 40 / 30 = 1.33 s, so it has not ended yet.
  for (int step = 0; step < 10; ++step) api.updateVideo(handle, 0.1f);  // to 1.0 s: frame 30
  check(api.isVideoPlaying(handle), "still playing at 1.0 s");
  api.renderEvent(1000);
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  const PictureDifference difference = compareBottomUp(reference, 30, texture.bytes.data(), texture.pitch, 32, 24, 0xCD);
  check(difference.largest == 0 && difference.alphaOk && difference.paddingOk,
        "event 1000 writes frame 30 exactly, bottom-up, padding untouched");
  // Ends the plug-in's use of the texture, whose pointer it was given, before the pack is
  // released.
  api.destroyVideo(handle);
  api.releasePack();

  const std::wstring imagePath = MediaPluginApi::path(fixturePath("alpha_16x8.webp"));
  const PamImage image = readPam(fixturePath("alpha_16x8.pam"));
  std::int32_t width = 0, height = 0;
  // The size is compared only after a successful call, because the && stops at the first false
  // part.
  check(api.getTextureInfo(imagePath.c_str(), static_cast<std::int32_t>(imagePath.size()), &width, &height) &&
            width == 16 && height == 8,
        "the WebP reports 16 x 8");
  TestTexture imageTexture(16, 8);
  check(api.getTextureData(imagePath.c_str(), static_cast<std::int32_t>(imagePath.size()), &imageTexture),
        "the WebP decodes");
  // A reference of the wrong width makes this false at once, which skips the loops and their pixel
  // reads.
  bool same = image.width == 16;
  for (int y = 0; same && y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint8_t* rgba = image.pixel(x, y);
      const std::uint8_t* bgra = imageTexture.row(y) + 4 * x;
      // Red and blue swap places between the RGBA reference and the texture. Colours are compared
      // as they stand beside their alpha, so a decoder that multiplied them by alpha would fail on
      // translucent pixels.
      same = same && bgra[0] == rgba[2] && bgra[1] == rgba[1] && bgra[2] == rgba[0] && bgra[3] == rgba[3];
    }
  check(same, "the texture holds the reference decoder's pixels, not premultiplied");

  std::printf("%s\n", g_failures ? "FAILED" : "all passed");
  // Any number of failures gives exit code 1, which a calling script can test.
  return g_failures ? 1 : 0;
}
