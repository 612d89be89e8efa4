#pragma once

#include <cstdio>
#include <streambuf>
#include <vector>

namespace lks::file_system {

// A stream buffer over a C runtime file, which it owns and closes. Reads go
// through a small get area, except large ones, which go straight to the file;
// writes go to the C runtime's own buffering.
class CFileStreamBuffer : public std::streambuf {
 public:
  explicit CFileStreamBuffer(std::FILE* file);
  ~CFileStreamBuffer() override;
  CFileStreamBuffer(const CFileStreamBuffer&) = delete;
  CFileStreamBuffer& operator=(const CFileStreamBuffer&) = delete;

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char_type* out, std::streamsize count) override;
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* data, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;

 private:
  std::FILE* file_;
  std::vector<char> getArea_;
};

}  // namespace lks::file_system
