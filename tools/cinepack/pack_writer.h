#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cinefeed/file_system/base_file_system.h"

namespace cinepack {

struct PackSource {
  std::wstring name;                      // entry name, UTF-16
  lks::file_system::WidePath path;        // file whose bytes it holds
};

// Every regular file under root, named by its path relative to root with "/"
// separators, sorted by name so the same tree always gives the same pack.
std::vector<PackSource> collectPackSources(const lks::file_system::WidePath& root, std::string& error);

// Writes the sources' bytes one after the other, then the index and the
// trailer. A pack must stay below 4 GiB; false with a message otherwise or when
// a file cannot be read in full.
bool writePack(const std::vector<PackSource>& sources, std::ostream& out, std::string& error);

}  // namespace cinepack
