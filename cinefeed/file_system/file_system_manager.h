#pragma once

#include <map>
#include <memory>

#include "cinefeed/file_system/base_file_system.h"

namespace lks::file_system {

// Process-wide registry of file systems by usage name. A full path is
// usage + "://" + inner path; without a usage name the "file" file system is
// meant. The registry has no lock: it is mounted, unmounted and searched from
// one thread only (the host's script thread).
class FileSystemManager {
 public:
  static FileSystemManager& instance();

  FileSystemManager() = default;
  virtual ~FileSystemManager() = default;
  FileSystemManager(const FileSystemManager&) = delete;
  FileSystemManager& operator=(const FileSystemManager&) = delete;

  // Replaces (and releases) whatever was mounted under the name.
  void mount(const std::wstring& usage, std::shared_ptr<BaseFileSystem> fileSystem);
  // An unknown name is ignored.
  void unmount(const std::wstring& usage);

  std::shared_ptr<std::istream> openInput(const WidePath& fullPath);

  struct SplitPath {
    std::wstring usage;
    WidePath inner;
  };
  static SplitPath split(const WidePath& fullPath);

 private:
  std::map<std::wstring, std::shared_ptr<BaseFileSystem>> registry_;
};

}  // namespace lks::file_system
