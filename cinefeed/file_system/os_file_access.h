#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "cinefeed/file_system/base_file_system.h"

// The one place where wide paths meet the operating system. Windows takes the
// UTF-16 path as is; the host build (tests, sanitizers, fuzzers) converts it to
// UTF-8 for the standard library.
namespace lks::file_system::os {

enum class OpenMode { readBinary, writeBinary };

// Null when the file cannot be opened, when the path names a directory, or when
// it holds a NUL (the OS would silently open a shorter path).
std::FILE* openFile(const WidePath& path, OpenMode mode);

// 64-bit seeks: a 32-bit long would cut packs above 2 GiB.
bool seekFile(std::FILE* file, std::int64_t offset, int origin);
std::int64_t tellFile(std::FILE* file);

std::filesystem::path nativePath(const WidePath& path);

}  // namespace lks::file_system::os
