#pragma once

#include <cstdint>

namespace lks::file_system {

// Where an entry's bytes lie in its pack, as the index stores it.
struct PackEntry {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

}  // namespace lks::file_system
