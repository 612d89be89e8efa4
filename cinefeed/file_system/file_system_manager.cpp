/*
 * Keeps file systems by usage name and routes a full path to one of them: split cuts the name off,
 * and the file system found receives only the inner path.
 */
#include "cinefeed/file_system/file_system_manager.h"

namespace lks::file_system {

FileSystemManager& FileSystemManager::instance() {
  static FileSystemManager manager;
  return manager;
}

void FileSystemManager::mount(const std::wstring& usage, std::shared_ptr<BaseFileSystem> fileSystem) {
  registry_[usage] = std::move(fileSystem);
}

void FileSystemManager::unmount(const std::wstring& usage) { registry_.erase(usage); }

FileSystemManager::SplitPath FileSystemManager::split(const WidePath& fullPath) {
  static const std::wstring separator = L"://";
  const auto at = fullPath.find(separator);
  if (at == std::wstring::npos) return {L"file", fullPath};
  // "://" at the very start names no usage: the rest is a "file" path.
  return {at > 0 ? fullPath.substr(0, at) : std::wstring(L"file"), fullPath.substr(at + separator.size())};
}

std::shared_ptr<std::istream> FileSystemManager::openInput(const WidePath& fullPath) {
  const SplitPath parts = split(fullPath);
  const auto found = registry_.find(parts.usage);
  // A name mounted with a null file system counts as not mounted.
  if (found == registry_.end() || !found->second) return nullptr;
  return found->second->openInput(parts.inner);
}

}  // namespace lks::file_system
