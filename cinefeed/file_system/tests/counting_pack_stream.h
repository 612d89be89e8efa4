#pragma once

#include <sstream>
#include <string>

namespace lks::file_system::testing {

// An in-memory pack that counts how often it is seeked and read, to observe
// the chunking of PackBuffer.
class CountingStreamBuffer : public std::stringbuf {
 public:
  explicit CountingStreamBuffer(const std::string& bytes) : std::stringbuf(bytes, std::ios_base::in) {}

  int seeks = 0;
  int reads = 0;

  void resetCounts() { seeks = reads = 0; }

 protected:
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    ++seeks;
    return std::stringbuf::seekpos(position, which);
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
    ++seeks;
    return std::stringbuf::seekoff(offset, direction, which);
  }
  std::streamsize xsgetn(char_type* out, std::streamsize count) override {
    ++reads;
    return std::stringbuf::xsgetn(out, count);
  }
  int_type underflow() override {
    ++reads;
    return std::stringbuf::underflow();
  }
};

// An input stream that owns its counting buffer.
class CountingPackStream : public std::istream {
 public:
  explicit CountingPackStream(const std::string& bytes) : std::istream(nullptr), buffer(bytes) { rdbuf(&buffer); }
  CountingStreamBuffer buffer;
};

}  // namespace lks::file_system::testing
