/*
 * Adapts a C runtime file to std::streambuf. Reads drain the get area first and refill it from the
 * file, so the file position runs ahead of the reader by the unread rest; seeks correct for that
 * and then empty the area. There is no put area, so each single-character write reaches overflow.
 */
#include "cinefeed/file_system/c_file_stream_buffer.h"

#include <cstring>

#include "cinefeed/file_system/os_file_access.h"

namespace lks::file_system {
namespace {
constexpr std::size_t kGetAreaSize = 65536;
}

CFileStreamBuffer::CFileStreamBuffer(std::FILE* file) : file_(file), getArea_(kGetAreaSize) {
  // An empty get area makes the first single-character read call underflow.
  setg(getArea_.data(), getArea_.data(), getArea_.data());
}

CFileStreamBuffer::~CFileStreamBuffer() {
  if (file_) std::fclose(file_);
}

CFileStreamBuffer::int_type CFileStreamBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t got = std::fread(getArea_.data(), 1, getArea_.size(), file_);
  setg(getArea_.data(), getArea_.data(), getArea_.data() + got);
  return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize CFileStreamBuffer::xsgetn(char_type* out, std::streamsize count) {
  std::streamsize done = 0;
  const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), count);
  if (buffered > 0) {
    std::memcpy(out, gptr(), static_cast<std::size_t>(buffered));
    gbump(static_cast<int>(buffered));
    done = buffered;
  }
  if (done == count) return done;
  // The get area is drained by now, so the file stands at the reader's position and a direct read
  // skips nothing. With 100 bytes buffered, a request for 70000 reads the other 69900 directly,
  // while one for 65600 leaves 65500 and goes through the area.
  if (count - done >= static_cast<std::streamsize>(getArea_.size())) {
    return done + static_cast<std::streamsize>(std::fread(out + done, 1, static_cast<std::size_t>(count - done), file_));
  }
  while (done < count && underflow() != traits_type::eof()) {
    const std::streamsize part = std::min<std::streamsize>(egptr() - gptr(), count - done);
    std::memcpy(out + done, gptr(), static_cast<std::size_t>(part));
    gbump(static_cast<int>(part));
    done += part;
  }
  return done;
}

CFileStreamBuffer::int_type CFileStreamBuffer::overflow(int_type c) {
  // eof means there is no character to write; not_eof reports success, since returning eof would
  // signal failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
}

std::streamsize CFileStreamBuffer::xsputn(const char_type* data, std::streamsize count) {
  return static_cast<std::streamsize>(std::fwrite(data, 1, static_cast<std::size_t>(count), file_));
}

CFileStreamBuffer::pos_type CFileStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode) {
  int origin = SEEK_SET;
  // After a full refill and 100 bytes consumed, the file is at 65536 with 65436 unread, so asking
  // for the current position (offset 0) seeks by -65436 and lands on 100.
  if (direction == std::ios_base::cur) {
    // The file is ahead of the reader by what is still in the get area.
    offset -= egptr() - gptr();
    origin = SEEK_CUR;
  } else if (direction == std::ios_base::end) {
    origin = SEEK_END;
  }
  const bool moved = os::seekFile(file_, offset, origin);
  setg(getArea_.data(), getArea_.data(), getArea_.data());
  if (!moved) return pos_type(off_type(-1));
  return pos_type(os::tellFile(file_));
}

CFileStreamBuffer::pos_type CFileStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

int CFileStreamBuffer::sync() { return std::fflush(file_) == 0 ? 0 : -1; }

}  // namespace lks::file_system
