/*
 * Gives tests a scratch directory on the real disk, with helpers that write and read whole files
 * as raw bytes. The files last only as long as their TempDir, so it must outlive every use of its
 * paths.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "cinefeed/file_system/base_file_system.h"

namespace lks::file_system::testing {

// A fresh directory under the system temp folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    // Shared by all instances, so two directories made within one clock tick still get different
    // names.
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("cinefeed-fs-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The overload taking an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, under the other owner.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The UTF-16 form the file systems take, on Windows and on the host alike.
inline WidePath widePath(const std::filesystem::path& path) {
  // Units are copied one by one, so a surrogate pair stays two units even where wchar_t has 32
  // bits.
  const std::u16string units = path.u16string();
  return WidePath(units.begin(), units.end());
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads from the current position, not from the start.
inline std::string readAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lks::file_system::testing
