// The thirteen C exports the game's player binds by name. Paths arrive as
// UTF-16 code units plus a count; booleans are returned as one byte.
#include <cstdint>
#include <memory>

#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/media/image_texture.h"
#include "cinefeed/media/log_stream.h"
#include "cinefeed/media/media_player.h"

using lks::file_system::WidePath;
using lks::media::MediaPlayer;

#define MEDIA_PLUGIN_EXPORT extern "C" __declspec(dllexport)

namespace {

// The one event id that UnityRenderEvent acts on; the host has to send the same number.
constexpr int uploadEventId = 1000;

// Copies exactly `length` units, so the host's text needs no terminator. Null, zero or a negative
// count gives an empty path instead of a range that runs backwards.
WidePath copyPath(const wchar_t* path, std::int32_t length) {
  if (!path || length <= 0) return WidePath();
  return WidePath(path, path + length);
}

}  // namespace

// The pack is mounted before its status is looked at, so a false result does not undo the mount.
MEDIA_PLUGIN_EXPORT bool MediaPluginUsePack(const wchar_t* path, std::int32_t length) {
  // Called for its side effect: the player's constructor registers the "file" file system on first
  // use.
  MediaPlayer::instance();
  auto pack = std::make_shared<lks::file_system::PackFileSystem>(copyPath(path, length));
  lks::file_system::FileSystemManager::instance().mount(L"pack", pack);
  lks::log::LogStream::instance();
  // A pack whose index is damaged finds nothing: reported like a missing one.
  return pack->status() == lks::file_system::PackStatus::ok;
}

MEDIA_PLUGIN_EXPORT void MediaPluginReleasePack() {
  MediaPlayer::instance();
  lks::file_system::FileSystemManager::instance().unmount(L"pack");
}

MEDIA_PLUGIN_EXPORT bool MediaPluginGetTextureInfo(const wchar_t* path, std::int32_t length, std::int32_t* width,
                                                   std::int32_t* height) {
  const auto player = MediaPlayer::instance();
  const WidePath copied = copyPath(path, length);
  lks::log::LogStream::instance();
  int imageWidth = 0;
  int imageHeight = 0;
  // A null output fails before the file is touched. The size goes into locals first, so the host's
  // values change only on success.
  if (!width || !height || !lks::media::readImageSize(copied, imageWidth, imageHeight)) return false;
  *width = imageWidth;
  *height = imageHeight;
  return true;
}

// True does not prove that pixels were written: a texture that refuses the lock still gives true.
// The player only supplies the texture access here, and its mutex is not taken.
MEDIA_PLUGIN_EXPORT bool MediaPluginGetTextureData(const wchar_t* path, std::int32_t length, void* texture) {
  const auto player = MediaPlayer::instance();
  const WidePath copied = copyPath(path, length);
  lks::log::LogStream::instance();
  return lks::media::decodeImageIntoTexture(copied, texture, player->textures());
}

// Gives -1 when the file cannot be opened or when all 32768 handles are in use.
MEDIA_PLUGIN_EXPORT std::int32_t MediaPluginCreateVideo(const wchar_t* path, std::int32_t length) {
  const auto player = MediaPlayer::instance();
  const WidePath copied = copyPath(path, length);
  lks::log::LogStream::instance();
  return player->createVideo(copied);
}

MEDIA_PLUGIN_EXPORT void MediaPluginDestroyVideo(std::int32_t handle) {
  MediaPlayer::instance()->destroyVideo(handle);
}

// Can be slow: for a known handle it runs an upload pass over all videos on the calling thread,
// decoding included. A null texture detaches the video, and later passes skip it.
MEDIA_PLUGIN_EXPORT void MediaPluginSetVideoTexture(std::int32_t handle, void* texture) {
  MediaPlayer::instance()->setVideoTexture(handle, texture);
}

MEDIA_PLUGIN_EXPORT void MediaPluginPlayVideo(std::int32_t handle, float start, float end) {
  MediaPlayer::instance()->playVideo(handle, start, end);
}

MEDIA_PLUGIN_EXPORT void MediaPluginSetVideoTime(std::int32_t handle, float time) {
  MediaPlayer::instance()->setVideoTime(handle, time);
}

MEDIA_PLUGIN_EXPORT void MediaPluginUpdateVideo(std::int32_t handle, float elapsed) {
  MediaPlayer::instance()->updateVideo(handle, elapsed);
}

MEDIA_PLUGIN_EXPORT void MediaPluginGetVideoInfo(std::int32_t handle, std::int32_t* width, std::int32_t* height,
                                                 std::int32_t* scale, std::int32_t* rate, std::int32_t* frameCount,
                                                 float* duration) {
  const auto player = MediaPlayer::instance();
  lks::log::LogStream::instance();
  lks::media::VideoInfo info;
  // There is no return value to report an unknown handle; the host can only notice that its
  // outputs kept their old contents.
  if (!player->videoInfo(handle, info)) return;
  // Outputs the host did not ask for (null) are skipped.
  if (width) *width = info.width;
  if (height) *height = info.height;
  if (scale) *scale = info.scale;
  if (rate) *rate = info.rate;
  if (frameCount) *frameCount = info.frameCount;
  if (duration) *duration = info.duration;
}

// Also false for a handle that is not in the table.
MEDIA_PLUGIN_EXPORT bool MediaPluginIsVideoPlaying(std::int32_t handle) {
  return MediaPlayer::instance()->isVideoPlaying(handle);
}

// The upload pass runs on the thread that calls this. Other event ids do nothing, except that the
// first call of all still creates the player.
MEDIA_PLUGIN_EXPORT void UnityRenderEvent(std::int32_t eventId) {
  const auto player = MediaPlayer::instance();
  if (eventId == uploadEventId) player->uploadAll();
}
