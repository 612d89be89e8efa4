#pragma once
// Paths from the standard library's directory walks, in the UTF-16 form the
// plug-in's file systems take. Only the tools need this direction.
#include <filesystem>

#include "cinefeed/file_system/base_file_system.h"

namespace tools {

lks::file_system::WidePath widePathOf(const std::filesystem::path& path);
// With "/" separators, as pack entry names are written.
lks::file_system::WidePath genericWidePathOf(const std::filesystem::path& path);

}  // namespace tools
