#pragma once

#include <istream>
#include <memory>

#include "cinefeed/file_system/pack_buffer.h"

namespace lks::file_system {

// The stream handed out for a pack entry. It owns its buffer, and through it
// the pack file, so it stays readable after the pack is unmounted or replaced.
class IMGInputStream : public std::istream {
 public:
  explicit IMGInputStream(std::shared_ptr<PackBuffer> buffer);

 private:
  std::shared_ptr<PackBuffer> buffer_;
};

}  // namespace lks::file_system
