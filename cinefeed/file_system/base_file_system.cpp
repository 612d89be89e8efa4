/*
 * Gives each operation a refusing default, a null stream or false, so callers must check the
 * result before using it.
 */
#include "cinefeed/file_system/base_file_system.h"

namespace lks::file_system {

std::shared_ptr<std::istream> BaseFileSystem::openInput(const WidePath&) { return nullptr; }

std::shared_ptr<std::ostream> BaseFileSystem::openOutput(const WidePath&) { return nullptr; }

bool BaseFileSystem::exists(const WidePath&) { return false; }

bool BaseFileSystem::lastWriteTime(const WidePath&, std::int64_t&) { return false; }

}  // namespace lks::file_system
