#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <vector>

#include "cinefeed/file_system/shared_pack_stream.h"

namespace lks::file_system {

// Read-only, seekable view of the byte range [start, end) of a pack; positions
// are relative to start. The range is read in chunks of at most kChunkSize, one
// seek and one read each; seeks inside the current chunk touch no file.
class PackBuffer : public std::streambuf {
 public:
  static constexpr std::int64_t kChunkSize = 262144;

  // Reads the first chunk at once.
  PackBuffer(std::shared_ptr<SharedPackStream> pack, std::int64_t start, std::int64_t end);

 protected:
  int_type underflow() override;
  // A target outside the entry fails (-1) and leaves the position unchanged.
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  void refill(std::int64_t position);

  std::shared_ptr<SharedPackStream> pack_;
  std::int64_t start_;
  std::int64_t end_;
  std::vector<char> chunk_;
  std::int64_t chunkStart_;
  std::int64_t chunkLength_ = 0;
  std::int64_t seekPosition_;
};

}  // namespace lks::file_system
