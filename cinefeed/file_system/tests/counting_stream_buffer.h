#pragma once

#include <chrono>
#include <sstream>
#include <thread>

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

}  // namespace lks::file_system::testing

namespace lks::file_system::testing {

// An input stream that owns its counting buffer.
class CountingPackStream : public std::istream {
 public:
  explicit CountingPackStream(const std::string& bytes) : std::istream(nullptr), buffer(bytes) { rdbuf(&buffer); }
  CountingStreamBuffer buffer;
};

}  // namespace lks::file_system::testing

namespace lks::file_system::testing {

// An in-memory pack that dawdles between a seek and the next read, so that an
// unserialised refill on another thread would land in between.
class DawdlingPackStream : public std::istream {
 public:
  explicit DawdlingPackStream(const std::string& bytes) : std::istream(nullptr), buffer_(bytes) { rdbuf(&buffer_); }

 private:
  class Buffer : public std::stringbuf {
   public:
    explicit Buffer(const std::string& bytes) : std::stringbuf(bytes, std::ios_base::in) {}

   protected:
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
      const pos_type result = std::stringbuf::seekpos(position, which);
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(3);
      while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
      return result;
    }
  };
  Buffer buffer_;
};

}  // namespace lks::file_system::testing
