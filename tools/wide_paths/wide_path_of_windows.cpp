/*
 * Windows already stores paths as UTF-16 in wchar_t, so the wide strings need no transcoding.
 */
#include "tools/wide_paths/wide_path_of.h"

namespace tools {

using lks::file_system::WidePath;

WidePath widePathOf(const std::filesystem::path& path) { return path.wstring(); }

WidePath genericWidePathOf(const std::filesystem::path& path) { return path.generic_wstring(); }

}  // namespace tools
