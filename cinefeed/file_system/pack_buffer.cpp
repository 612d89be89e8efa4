/*
 * Serves one byte range of a pack from a private chunk, while the pack's stream is shared. Reading
 * drains the chunk and underflow loads the one after it; a seek moves within the chunk or loads a
 * new one at the target. chunkStart_ is an absolute pack offset, and it and chunkLength_ must
 * match the get area, since positions are computed from them.
 */
#include "cinefeed/file_system/pack_buffer.h"

#include <algorithm>

namespace lks::file_system {

// A reversed range becomes an empty one, so the size is never negative.
PackBuffer::PackBuffer(std::shared_ptr<SharedPackStream> pack, std::int64_t start, std::int64_t end)
    : pack_(std::move(pack)), start_(start), end_(std::max(start, end)), chunkStart_(start), seekPosition_(start) {
  refill(start_);
}

void PackBuffer::refill(std::int64_t position) {
  if (position < start_ || position > end_) return;
  const std::int64_t wanted = std::min(end_ - position, kChunkSize);
  std::int64_t got = 0;
  if (wanted > 0) {
    chunk_.resize(static_cast<std::size_t>(wanted));
    // Buffers over the same pack share one stream position, so seek and read stay under one lock;
    // otherwise another buffer could move it in between.
    std::lock_guard<std::mutex> lock(pack_->refillLock);
    std::streambuf* source = pack_->stream ? pack_->stream->rdbuf() : nullptr;
    if (source && source->pubseekpos(position, std::ios_base::in) == std::streampos(position)) {
      got = std::max<std::streamsize>(0, source->sgetn(chunk_.data(), wanted));
    }
  }
  // A short read (the file shrank after it was mounted) keeps only what was
  // read; the next underflow retries there and reports end-of-file.
  chunkStart_ = position;
  chunkLength_ = got;
  seekPosition_ = position;
  setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
}

PackBuffer::int_type PackBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::int64_t next = chunkStart_ + chunkLength_;
  if (next >= end_) return traits_type::eof();
  refill(next);
  if (gptr() == egptr()) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

PackBuffer::pos_type PackBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode which) {
  const pos_type failure(off_type(-1));
  if (!(which & std::ios_base::in)) return failure;
  const std::int64_t size = end_ - start_;
  std::int64_t base = 0;
  if (direction == std::ios_base::cur) {
    // With start_ 4096 and ten bytes taken from the second full chunk, chunkStart_ is 266240 and
    // base is 262154.
    base = chunkStart_ + (gptr() - eback()) - start_;
  } else if (direction == std::ios_base::end) {
    base = size;
  }
  // Compared before adding, so a huge offset cannot overflow.
  if (offset < -base || offset > size - base) return failure;
  const std::int64_t target = start_ + base + offset;

  // The chunk's end counts as inside: nothing is left to read there, and the next read makes
  // underflow load what follows.
  if (target >= chunkStart_ && target <= chunkStart_ + chunkLength_) {
    setg(eback(), eback() + (target - chunkStart_), egptr());
    seekPosition_ = target;
  } else {
    refill(target);
  }
  return pos_type(seekPosition_ - start_);
}

PackBuffer::pos_type PackBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace lks::file_system
