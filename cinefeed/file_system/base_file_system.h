#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace lks::file_system {

// Paths are wide strings of UTF-16 code units (one per wchar_t); on Windows that
// is the native encoding and they reach the operating system unconverted.
using WidePath = std::wstring;

// A file system answers paths inside itself. The defaults mean "not supported",
// so a read-only file system overrides only what it offers.
class BaseFileSystem {
 public:
  virtual ~BaseFileSystem() = default;

  virtual std::shared_ptr<std::istream> openInput(const WidePath& path);
  virtual std::shared_ptr<std::ostream> openOutput(const WidePath& path);
  virtual bool exists(const WidePath& path);
  // Seconds since 1 January 1970 UTC; the output is untouched on false.
  virtual bool lastWriteTime(const WidePath& path, std::int64_t& secondsSinceEpoch);
};

}  // namespace lks::file_system
