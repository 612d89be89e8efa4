/*
 * Builds a pack in two steps: collectPackSources walks a directory into a sorted list of names and
 * paths, and writePack turns such a list into one stream. writePack first measures the files, so
 * the size limit is checked before a byte is written, then copies their data and appends the index
 * with the offsets noted on the way. The sizes from the first pass are the ones recorded, so
 * copyExactly fails when a file no longer has its measured size.
 */
#include "tools/cinepack/pack_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "cinefeed/file_system/common_file_system.h"
#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/file_system/os_file_access.h"
#include "cinefeed/file_system/utf16_text.h"
#include "tools/wide_paths/wide_path_of.h"

namespace cinepack {
namespace fs = std::filesystem;
using lks::file_system::appendLittleEndian16;
using lks::file_system::appendLittleEndian32;
using lks::file_system::os::nativePath;
using lks::file_system::utf8FromUtf16;
using tools::genericWidePathOf;
using tools::widePathOf;

namespace {

constexpr std::uint64_t kLargestPack = 0xFFFFFFFFull;  // every position is 32-bit

bool copyExactly(std::istream& in, std::ostream& out, std::uint64_t size) {
  std::vector<char> buffer(1 << 20);
  while (size > 0) {
    // A size of 1500000 is copied as 1048576 bytes and then 451424.
    const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(size, buffer.size()));
    in.read(buffer.data(), want);
    if (in.gcount() != want) return false;
    out.write(buffer.data(), want);
    size -= static_cast<std::uint64_t>(want);
  }
  // A file that grew while it was packed would not match its recorded size.
  return in.peek() == std::char_traits<char>::eof();
}

}  // namespace

std::vector<PackSource> collectPackSources(const lks::file_system::WidePath& root, std::string& error) {
  std::vector<PackSource> sources;
  const fs::path base = nativePath(root);
  std::error_code failure;
  if (!fs::is_directory(base, failure)) {
    error = utf8FromUtf16(root) + ": not a directory";
    return {};
  }
  // A failed increment ends the walk and leaves failure set, so the check below returns an error
  // instead of a partial list.
  for (fs::recursive_directory_iterator it(base, failure), end; !failure && it != end; it.increment(failure)) {
    if (!it->is_regular_file(failure)) continue;
    sources.push_back({genericWidePathOf(it->path().lexically_relative(base)), widePathOf(it->path())});
  }
  if (failure) {
    error = utf8FromUtf16(root) + ": cannot list: " + failure.message();
    return {};
  }
  std::sort(sources.begin(), sources.end(), [](const PackSource& a, const PackSource& b) { return a.name < b.name; });
  return sources;
}

bool writePack(const std::vector<PackSource>& sources, std::ostream& out, std::string& error) {
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 4 + 4;  // count and trailer
  for (const PackSource& source : sources) {
    std::error_code failure;
    const std::uint64_t size = fs::file_size(nativePath(source.path), failure);
    if (failure) {
      error = utf8FromUtf16(source.path) + ": " + failure.message();
      return false;
    }
    sizes.push_back(size);
    // Each record has three 32-bit fields (name length, offset, size) and two bytes per name unit.
    // A one-byte a.txt adds 1 + 12 + 10 = 23, for a pack of 31 bytes.
    total += size + 12 + 2 * std::uint64_t(source.name.size());
    // This limit is also what lets the sizes, offsets and counts below be cast to 32 bits without
    // loss.
    if (total > kLargestPack) {
      error = "the pack would reach 4 GiB, the largest a pack can be";
      return false;
    }
  }

  lks::file_system::CommonFileSystem files;
  std::vector<std::uint32_t> offsets;
  // Offsets count from the first byte written here, so out must be at the start of an empty
  // stream.
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    auto in = files.openInput(sources[i].path);
    if (!in || !copyExactly(*in, out, sizes[i])) {
      error = utf8FromUtf16(sources[i].path) + ": cannot be read in full (changed while packing?)";
      return false;
    }
    offsets.push_back(static_cast<std::uint32_t>(position));
    position += sizes[i];
  }

  std::string index;
  appendLittleEndian32(index, static_cast<std::uint32_t>(sources.size()));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    appendLittleEndian32(index, static_cast<std::uint32_t>(sources[i].name.size()));
    // The length above counts UTF-16 units, so exactly one 16-bit value is written for each.
    for (wchar_t unit : sources[i].name) appendLittleEndian16(index, static_cast<std::uint16_t>(unit));
    appendLittleEndian32(index, offsets[i]);
    appendLittleEndian32(index, static_cast<std::uint32_t>(sizes[i]));
  }
  // The trailer is the total length of the data, which is also the position where the index
  // begins.
  appendLittleEndian32(index, static_cast<std::uint32_t>(position));
  out.write(index.data(), static_cast<std::streamsize>(index.size()));
  out.flush();
  // A stream keeps its failed state, so this one test also catches write errors from the copying
  // above.
  if (!out) {
    error = "cannot write the pack";
    return false;
  }
  return true;
}

}  // namespace cinepack
