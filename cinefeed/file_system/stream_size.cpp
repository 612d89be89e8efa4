/*
 * Measures a stream buffer by seeking to its end and back, giving -1 if any step fails.
 */
#include "cinefeed/file_system/stream_size.h"

#include <ios>

namespace lks::file_system {

std::int64_t streamSize(std::streambuf& stream) {
  const std::streampos failed(std::streamoff(-1));
  const std::streampos here = stream.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  if (here == failed) return -1;
  const std::streampos end = stream.pubseekoff(0, std::ios_base::end, std::ios_base::in);
  // Runs before end is checked, so a failed end seek still restores the position.
  const bool back = stream.pubseekpos(here, std::ios_base::in) == here;
  if (end == failed || !back) return -1;
  return static_cast<std::int64_t>(std::streamoff(end));
}

}  // namespace lks::file_system
