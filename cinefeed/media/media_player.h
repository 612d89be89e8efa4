#pragma once
#include <map>
#include <memory>
#include <mutex>

#include "cinefeed/file_system/base_file_system.h"
#include "cinefeed/media/texture_access.h"

namespace lks::media {

using file_system::WidePath;

struct VideoInfo {
  int width = 0;
  int height = 0;
  int scale = 0;
  int rate = 0;
  int frameCount = 0;
  float duration = 0;
};

// The process-wide media manager: the table of open videos by handle and the
// upload pass that writes their pictures into textures.
//
// The host's script thread and its rendering thread both reach the table and
// the videos, so every operation on either holds the mutex, once, for its
// whole duration. Files are opened outside it: the file system registry is
// only ever used from the script thread.
class MediaPlayer {
 public:
  class Video;

  // Created on first use; registers the directory file system as "file".
  static std::shared_ptr<MediaPlayer> instance();

  explicit MediaPlayer(TextureAccess& textures);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // A handle in 0…32767 not held by another open video, or -1 when the file
  // cannot be opened.
  int createVideo(const WidePath& path);
  void destroyVideo(int handle);
  // Stores the texture, then runs an upload pass (when the handle exists).
  void setVideoTexture(int handle, void* texture);
  void playVideo(int handle, float start, float end);
  void setVideoTime(int handle, float time);
  void updateVideo(int handle, float elapsed);
  // False (and `info` untouched) for a handle not in the table.
  bool videoInfo(int handle, VideoInfo& info) const;
  bool isVideoPlaying(int handle) const;

  // Decodes every video with a texture forward to the frame of its current
  // time and writes that frame into its texture, in ascending handle order.
  void uploadAll();

  TextureAccess& textures() { return textures_; }

 private:
  void uploadAllLocked();
  std::shared_ptr<Video> find(int handle) const;

  TextureAccess& textures_;
  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<Video>> videos_;
};

}  // namespace lks::media
