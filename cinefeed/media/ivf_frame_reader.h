#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "cinefeed/media/ivf_header.h"

namespace lks::media {

// Reads an IVF stream: the header once, then frame records in file order.
// Never reads past the data: a record that does not fit in what is left of
// the stream ends the reading (until rewind), and no buffer larger than the
// remaining bytes is ever allocated.
class IvfFrameReader {
 public:
  // A stream shorter than the header gives a header with the missing bytes
  // zeroed and no frames.
  explicit IvfFrameReader(std::shared_ptr<std::istream> stream);

  const IvfHeader& header() const { return header_; }

  // The payload of the next frame record; false at the end of the data or on a
  // truncated record.
  bool readFrame(std::vector<unsigned char>& payload);

  // Back to the first frame record; false when the stream cannot seek.
  bool rewind();

  // Drops the stream; nothing more is read.
  void release();

 private:
  std::shared_ptr<std::istream> stream_;
  IvfHeader header_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  bool exhausted_ = true;
};

}  // namespace lks::media
