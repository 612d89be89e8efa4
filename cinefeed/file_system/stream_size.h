#pragma once
#include <cstdint>
#include <streambuf>

namespace lks::file_system {

// The size of the data behind `stream` (seek to its end, take the position),
// with the position put back where it was; -1 when the stream cannot seek.
std::int64_t streamSize(std::streambuf& stream);

}  // namespace lks::file_system
