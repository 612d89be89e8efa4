/*
 * Reads an IVF stream front to back: the constructor takes the file header, then each readFrame
 * takes one record header and its payload. Sizes are checked against the stream's length before
 * reading, and the first failure sets exhausted_, which ends reading until rewind succeeds. After
 * release the reader stays ended, since the stream is gone.
 */
#include "cinefeed/media/ivf_frame_reader.h"

#include <utility>

#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/file_system/stream_size.h"

namespace lks::media {

namespace {

// The first four bytes hold the payload size; the other eight are read but not used.
constexpr std::int64_t recordHeaderSize = 12;

bool readExactly(std::istream& stream, unsigned char* into, std::int64_t count) {
  stream.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  return stream.gcount() == count;
}

}  // namespace

IvfFrameReader::IvfFrameReader(std::shared_ptr<std::istream> stream) : stream_(std::move(stream)) {
  if (!stream_) return;
  size_ = stream_->rdbuf() ? file_system::streamSize(*stream_->rdbuf()) : -1;
  unsigned char bytes[IvfHeader::size] = {};
  stream_->read(reinterpret_cast<char*>(bytes), IvfHeader::size);
  const auto got = stream_->gcount();
  // Parsed even after a short read; the bytes that did not arrive are zero.
  header_ = parseIvfHeader(bytes);
  position_ = got;
  exhausted_ = got != static_cast<std::streamsize>(IvfHeader::size) || size_ < 0;
}

bool IvfFrameReader::readFrame(std::vector<unsigned char>& payload) {
  if (exhausted_ || !stream_) return false;
  unsigned char record[recordHeaderSize];
  if (size_ - position_ < recordHeaderSize || !readExactly(*stream_, record, recordHeaderSize)) {
    exhausted_ = true;
    return false;
  }
  const std::int64_t frameSize = file_system::readLittleEndian32(record);
  // Checked before the resize, so a damaged size cannot ask for up to 4 GB of memory.
  if (frameSize > size_ - position_ - recordHeaderSize) {
    exhausted_ = true;
    return false;
  }
  payload.resize(static_cast<std::size_t>(frameSize));
  if (frameSize > 0 && !readExactly(*stream_, payload.data(), frameSize)) {
    exhausted_ = true;
    return false;
  }
  // Moves only after a complete record: a payload of 100 bytes advances it by 112.
  position_ += recordHeaderSize + frameSize;
  return true;
}

bool IvfFrameReader::rewind() {
  if (!stream_ || size_ < static_cast<std::int64_t>(IvfHeader::size)) return false;
  // Reading to the end may have left failure flags, and seekg does nothing while they are set.
  stream_->clear();
  stream_->seekg(static_cast<std::streamoff>(IvfHeader::size), std::ios::beg);
  if (stream_->fail() || stream_->tellg() != std::istream::pos_type(IvfHeader::size)) {
    exhausted_ = true;
    return false;
  }
  position_ = IvfHeader::size;
  exhausted_ = false;
  return true;
}

void IvfFrameReader::release() {
  stream_.reset();
  exhausted_ = true;
}

}  // namespace lks::media
