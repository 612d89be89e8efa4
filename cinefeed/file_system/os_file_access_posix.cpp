#include "cinefeed/file_system/os_file_access.h"

#include <sys/stat.h>

#include <string>

namespace lks::file_system::os {
namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 code units to UTF-8. A lone surrogate becomes U+FFFD; a unit above
// 0xFFFF (a 32-bit wchar_t literal) is taken as the code point it is.
std::string utf8FromWide(const WidePath& path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    char32_t c = static_cast<char32_t>(path[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size()) {
      const char32_t low = static_cast<char32_t>(path[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace

std::FILE* openFile(const WidePath& path, OpenMode mode) {
  if (path.find(L'\0') != WidePath::npos) return nullptr;
  std::FILE* file = std::fopen(utf8FromWide(path).c_str(), mode == OpenMode::readBinary ? "rb" : "wb");
  if (!file) return nullptr;
  // POSIX opens directories for reading; Windows does not, and neither do we.
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

bool seekFile(std::FILE* file, std::int64_t offset, int origin) {
  return fseeko(file, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t tellFile(std::FILE* file) { return ftello(file); }

std::filesystem::path nativePath(const WidePath& path) { return std::filesystem::path(utf8FromWide(path)); }

}  // namespace lks::file_system::os
