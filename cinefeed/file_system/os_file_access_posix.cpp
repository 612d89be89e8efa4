/*
 * Implements the file calls on POSIX, turning wide paths into UTF-8 first.
 */
#include "cinefeed/file_system/os_file_access.h"

#include <sys/stat.h>

#include "cinefeed/file_system/utf16_text.h"

namespace lks::file_system::os {

std::FILE* openFile(const WidePath& path, OpenMode mode) {
  if (path.find(L'\0') != WidePath::npos) return nullptr;
  std::FILE* file = std::fopen(utf8FromUtf16(path).c_str(), mode == OpenMode::readBinary ? "rb" : "wb");
  if (!file) return nullptr;
  // POSIX opens directories for reading; Windows does not, and neither do we.
  struct stat info {};
  // The check runs on the open handle, so it describes the very file that was opened; a failed
  // fstat also refuses the file.
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

bool seekFile(std::FILE* file, std::int64_t offset, int origin) {
  return fseeko(file, static_cast<off_t>(offset), origin) == 0;
}

// Gives -1 on failure, which CFileStreamBuffer::seekoff passes on as a failed position.
std::int64_t tellFile(std::FILE* file) { return ftello(file); }

std::filesystem::path nativePath(const WidePath& path) { return std::filesystem::path(utf8FromUtf16(path)); }

}  // namespace lks::file_system::os
