/*
 * Treats the path's native bytes, which POSIX leaves without a fixed encoding, as UTF-8 and
 * converts them to UTF-16.
 */
#include "tools/wide_paths/wide_path_of.h"

#include "cinefeed/file_system/utf16_text.h"

namespace tools {

using lks::file_system::utf16FromUtf8;
using lks::file_system::WidePath;

WidePath widePathOf(const std::filesystem::path& path) { return utf16FromUtf8(path.string()); }

WidePath genericWidePathOf(const std::filesystem::path& path) { return utf16FromUtf8(path.generic_string()); }

}  // namespace tools
