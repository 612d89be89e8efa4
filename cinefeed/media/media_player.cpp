/*
 * Keeps the open videos in a map keyed by random handles and forwards each host call to the
 * matching video under one mutex. A new video is fully built first and enters the map last; from
 * then on control calls change its clock or texture, and upload passes decode and write its
 * picture. The mutex is not recursive, so code that already holds it uses find() and
 * uploadAllLocked(), never the public uploadAll().
 */
#include "cinefeed/media/media_player.h"

#include <cstdlib>

#include "cinefeed/file_system/common_file_system.h"
#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/media/media_player_video.h"

namespace lks::media {

namespace {
constexpr int handleCount = 32768;
}

MediaPlayer::MediaPlayer(TextureAccess& textures) : textures_(textures) {
  file_system::FileSystemManager::instance().mount(L"file", std::make_shared<file_system::CommonFileSystem>());
}

MediaPlayer::~MediaPlayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : videos_) entry.second->destroy();
  videos_.clear();
}

// The caller holds mutex_. Null means that the handle is not in the table.
std::shared_ptr<MediaPlayer::Video> MediaPlayer::find(int handle) const {
  const auto found = videos_.find(handle);
  return found == videos_.end() ? nullptr : found->second;
}

int MediaPlayer::createVideo(const WidePath& path) {
  auto stream = file_system::FileSystemManager::instance().openInput(path);
  if (!stream) return -1;
  // Header and decoder are set up before the video is visible to the
  // rendering thread, so outside the lock.
  auto video = std::make_shared<Video>(std::move(stream));
  std::lock_guard<std::mutex> lock(mutex_);
  // Must come before the search below, which would never end on a full table.
  if (videos_.size() >= static_cast<std::size_t>(handleCount)) return -1;
  // RAND_MAX is at least 32767, so the remainder can reach every handle; a number already in use
  // is drawn again.
  int handle = std::rand() % handleCount;
  while (videos_.count(handle)) handle = std::rand() % handleCount;
  videos_.emplace(handle, std::move(video));
  return handle;
}

void MediaPlayer::destroyVideo(int handle) {
  std::shared_ptr<Video> video;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = videos_.find(handle);
    if (found == videos_.end()) return;
    video = found->second;
    // Done while the lock is held, so no upload pass can be using the decoder or the stream at
    // that moment.
    video->destroy();
    videos_.erase(found);
  }
}

void MediaPlayer::setVideoTexture(int handle, void* texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto video = find(handle);
  if (!video) return;
  video->setTexture(texture);
  uploadAllLocked();
}

void MediaPlayer::playVideo(int handle, float start, float end) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto video = find(handle)) video->play(start, end);
}

void MediaPlayer::setVideoTime(int handle, float time) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto video = find(handle)) video->setTime(time);
}

void MediaPlayer::updateVideo(int handle, float elapsed) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto video = find(handle)) video->update(elapsed);
}

bool MediaPlayer::videoInfo(int handle, VideoInfo& info) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto video = find(handle);
  if (!video) return false;
  info = video->info();
  return true;
}

bool MediaPlayer::isVideoPlaying(int handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto video = find(handle);
  return video && video->isPlaying();
}

void MediaPlayer::uploadAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  uploadAllLocked();
}

void MediaPlayer::uploadAllLocked() {
  for (const auto& entry : videos_) {
    const std::shared_ptr<Video> video = entry.second;
    video->uploadFrame(textures_);
  }
}

}  // namespace lks::media
