#include "cinefeed/file_system/os_file_access.h"

#include <stdio.h>

namespace lks::file_system::os {

std::FILE* openFile(const WidePath& path, OpenMode mode) {
  if (path.find(L'\0') != WidePath::npos) return nullptr;
  // _wfopen_s opens in the secure sharing mode: readers exclude writers and a
  // writer excludes everyone.
  std::FILE* file = nullptr;
  if (_wfopen_s(&file, path.c_str(), mode == OpenMode::readBinary ? L"rb" : L"wb") != 0) return nullptr;
  return file;
}

bool seekFile(std::FILE* file, std::int64_t offset, int origin) { return _fseeki64(file, offset, origin) == 0; }

std::int64_t tellFile(std::FILE* file) { return _ftelli64(file); }

std::filesystem::path nativePath(const WidePath& path) { return std::filesystem::path(path); }

WidePath widePathOf(const std::filesystem::path& path) { return path.wstring(); }

WidePath genericWidePathOf(const std::filesystem::path& path) { return path.generic_wstring(); }

}  // namespace lks::file_system::os
