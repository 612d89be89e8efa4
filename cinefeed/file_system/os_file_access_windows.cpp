#include "cinefeed/file_system/os_file_access.h"

#include <share.h>
#include <stdio.h>

namespace lks::file_system::os {

std::FILE* openFile(const WidePath& path, OpenMode mode) {
  if (path.find(L'\0') != WidePath::npos) return nullptr;
  // The sharing of _wfopen_s's secure mode, spelled out: readers exclude
  // writers and a writer excludes everyone. Some C runtimes (Wine's among
  // them) do not apply the secure mode, so it is not left to _wfopen_s.
  if (mode == OpenMode::readBinary) return _wfsopen(path.c_str(), L"rb", _SH_DENYWR);
  return _wfsopen(path.c_str(), L"wb", _SH_DENYRW);
}

bool seekFile(std::FILE* file, std::int64_t offset, int origin) { return _fseeki64(file, offset, origin) == 0; }

std::int64_t tellFile(std::FILE* file) { return _ftelli64(file); }

std::filesystem::path nativePath(const WidePath& path) { return std::filesystem::path(path); }

}  // namespace lks::file_system::os
