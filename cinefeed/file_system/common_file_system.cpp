#include "cinefeed/file_system/common_file_system.h"

#include <chrono>
#include <cmath>
#include <system_error>

#include "cinefeed/file_system/os_file_access.h"
#include "cinefeed/file_system/unicode_file_stream.h"

namespace lks::file_system {
namespace fs = std::filesystem;
namespace {

bool isMissing(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// C++17 gives no conversion from the file clock to the system clock, and the two
// epochs differ by implementation (1601, 2174, ...). Both epochs sit on whole
// seconds, so the gap between the clocks' "now", rounded to the second, is
// exactly the epoch difference.
std::int64_t secondsSinceUnixEpoch(fs::file_time_type time) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  const auto fileNow = fs::file_time_type::clock::now();
  const auto systemNow = std::chrono::system_clock::now();
  const double gapSeconds =
      std::chrono::duration<double>(fileNow.time_since_epoch()).count() -
      std::chrono::duration<double>(systemNow.time_since_epoch()).count();
  const auto epochGap = seconds(static_cast<std::int64_t>(std::llround(gapSeconds)));
  const auto sinceFileEpoch = time.time_since_epoch();
  // Floor, so that a time just before a whole second does not round up.
  auto whole = duration_cast<seconds>(sinceFileEpoch);
  if (whole > sinceFileEpoch) whole -= seconds(1);
  return (whole - epochGap).count();
}

}  // namespace

std::shared_ptr<std::istream> CommonFileSystem::openInput(const WidePath& path) {
  std::FILE* file = os::openFile(path, os::OpenMode::readBinary);
  if (!file) return nullptr;
  auto stream = std::make_shared<UnicodeInputFileStream>(file);
  if (!*stream) return nullptr;
  return stream;
}

std::shared_ptr<std::ostream> CommonFileSystem::openOutput(const WidePath& path) {
  std::FILE* file = os::openFile(path, os::OpenMode::writeBinary);
  if (!file) return nullptr;
  auto stream = std::make_shared<UnicodeOutputFileStream>(file);
  if (!*stream) return nullptr;
  return stream;
}

bool CommonFileSystem::exists(const WidePath& path) {
  const fs::path native = os::nativePath(path);
  std::error_code error;
  const fs::file_status status = fs::status(native, error);
  if (error && !isMissing(error)) throw fs::filesystem_error("std::filesystem::exists", native, error);
  return fs::exists(status);
}

bool CommonFileSystem::lastWriteTime(const WidePath& path, std::int64_t& secondsSinceEpoch) {
  const fs::path native = os::nativePath(path);
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(native, error);
  if (error) {
    if (isMissing(error)) return false;
    throw fs::filesystem_error("std::filesystem::last_write_time", native, error);
  }
  secondsSinceEpoch = secondsSinceUnixEpoch(time);
  return true;
}

}  // namespace lks::file_system
