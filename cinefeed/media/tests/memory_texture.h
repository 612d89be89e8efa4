#pragma once
// A texture in plain memory for the portable tests: configurable pitch, lock
// failure, and a record of every lock, with a fill byte so that untouched
// bytes can be recognised. With `scribbleOnLock` a lock overwrites the
// locked rows, as a driver may when it discards the old contents.
#include <cstdint>
#include <vector>

#include "cinefeed/media/texture_access.h"

namespace lks::media::testing {

struct MemoryTexture {
  MemoryTexture(int width, int height, int pitch = 0, std::uint8_t fill = 0xCD)
      : width(width), height(height), pitch(pitch ? pitch : width * 4),
        bytes(static_cast<std::size_t>(this->pitch) * height, fill) {}

  struct Lock {
    int width;
    int height;
  };

  int width;
  int height;
  int pitch;
  std::vector<std::uint8_t> bytes;
  bool failLocks = false;
  bool scribbleOnLock = false;
  bool locked = false;
  std::vector<Lock> locks;
  int unlocks = 0;
  int overlappingLocks = 0;  // a lock while the texture was still locked
};

class MemoryTextureAccess : public TextureAccess {
 public:
  bool lock(void* texture, int width, int height, LockedPixels& locked) override {
    if (!texture) {
      ++nullLocks;
      return false;
    }
    auto& target = *static_cast<MemoryTexture*>(texture);
    target.locks.push_back({width, height});
    if (target.locked) ++target.overlappingLocks;
    if (target.failLocks || target.locked) return false;
    target.locked = true;
    if (target.scribbleOnLock) {
      for (std::size_t i = 0; i < target.bytes.size(); ++i) target.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    locked.bits = target.bytes.data();
    locked.pitch = target.pitch;
    return true;
  }
  void unlock(void* texture) override {
    auto& target = *static_cast<MemoryTexture*>(texture);
    target.locked = false;
    ++target.unlocks;
  }
  int nullLocks = 0;
};

}  // namespace lks::media::testing
