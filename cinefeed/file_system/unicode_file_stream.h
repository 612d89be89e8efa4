#pragma once

#include <cstdio>
#include <istream>
#include <ostream>

#include "cinefeed/file_system/c_file_stream_buffer.h"

namespace lks::file_system {

// Input stream over a C runtime file opened from a UTF-16 path; it owns the
// file and closes it when destroyed.
class UnicodeInputFileStream : public std::istream {
 public:
  explicit UnicodeInputFileStream(std::FILE* file);

 private:
  CFileStreamBuffer buffer_;
};

// Output counterpart; the file was opened created or truncated, binary.
class UnicodeOutputFileStream : public std::ostream {
 public:
  explicit UnicodeOutputFileStream(std::FILE* file);
  ~UnicodeOutputFileStream() override;

 private:
  CFileStreamBuffer buffer_;
};

}  // namespace lks::file_system
