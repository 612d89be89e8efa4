#pragma once

#include "cinefeed/file_system/base_file_system.h"

namespace lks::file_system {

// The host's own files by UTF-16 path. Relative paths resolve against the
// process's current directory.
class CommonFileSystem : public BaseFileSystem {
 public:
  std::shared_ptr<std::istream> openInput(const WidePath& path) override;
  std::shared_ptr<std::ostream> openOutput(const WidePath& path) override;
  // Both throw std::filesystem::filesystem_error (operation and path) for
  // failures other than a missing path.
  bool exists(const WidePath& path) override;
  bool lastWriteTime(const WidePath& path, std::int64_t& secondsSinceEpoch) override;
};

}  // namespace lks::file_system
