#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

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
