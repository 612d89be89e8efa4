/*
 * Works from the back of the pack: the last four bytes give the index offset, the count sits at
 * that offset, and the records follow it. Each step is checked against the bytes still left before
 * it is trusted, and the first failure returns a status with no records. Offsets and sizes are
 * summed in 64 bits, so two large 32-bit fields cannot wrap into a small valid-looking number.
 */
#include "cinefeed/file_system/pack_index_reader.h"

#include <cstdint>

#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/file_system/stream_size.h"

namespace lks::file_system {
namespace {

constexpr std::int64_t kSmallestRecord = 12;  // empty name, offset, size

bool readU32(std::streambuf& pack, std::uint32_t& value) {
  char bytes[4];
  if (pack.sgetn(bytes, 4) != 4) return false;
  value = readLittleEndian32(bytes);
  return true;
}

bool seekTo(std::streambuf& pack, std::int64_t position) {
  // A failed seek yields position -1, which never equals the requested one.
  return pack.pubseekpos(position, std::ios_base::in) == std::streampos(position);
}

PackIndex failed(PackStatus status) { return PackIndex{status, {}}; }

}  // namespace

const char* describe(PackStatus status) {
  switch (status) {
    case PackStatus::ok: return "ok";
    case PackStatus::cannotOpen: return "the pack file cannot be opened";
    case PackStatus::readFailed: return "the pack file cannot be read";
    case PackStatus::fileTooSmall: return "the file is too short to hold a pack trailer";
    case PackStatus::indexPastEnd: return "the index offset points past the end of the file";
    case PackStatus::countTooLarge: return "the entry count is larger than the index could hold";
    case PackStatus::recordTruncated: return "an index record runs past the end of the file";
    case PackStatus::entryPastEnd: return "an entry's data runs past the end of the file";
  }
  return "unknown pack status";
}

PackIndex readPackIndex(std::streambuf& pack) {
  const std::int64_t size = streamSize(pack);
  if (size < 0) return failed(PackStatus::readFailed);
  if (size < 4) return failed(PackStatus::fileTooSmall);

  std::uint32_t indexOffset = 0;
  if (!seekTo(pack, size - 4) || !readU32(pack, indexOffset)) return failed(PackStatus::readFailed);
  if (std::int64_t(indexOffset) + 4 > size) return failed(PackStatus::indexPastEnd);

  std::uint32_t count = 0;
  if (!seekTo(pack, indexOffset) || !readU32(pack, count)) return failed(PackStatus::readFailed);
  // Bytes after the count. With size 40 and an index at 12, 24 are left, so a count of 3 is
  // refused because 3 > 24 / 12.
  std::int64_t left = size - (std::int64_t(indexOffset) + 4);
  // Checked before anything is stored: a count of 0xFFFFFFFF must not cost
  // four billion of anything.
  if (std::int64_t(count) > left / kSmallestRecord) return failed(PackStatus::countTooLarge);

  // No reserve: the vector grows only with records actually read.
  PackIndex index;
  std::string nameBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t nameLength = 0;
    if (left < 4) return failed(PackStatus::recordTruncated);
    if (!readU32(pack, nameLength)) return failed(PackStatus::readFailed);
    left -= 4;
    const std::int64_t nameSize = std::int64_t(nameLength) * 2;
    // The extra 8 covers the offset and size behind the name, so their reads below need no bounds
    // check. Testing before the resize keeps a damaged length from causing a huge allocation.
    if (nameSize + 8 > left) return failed(PackStatus::recordTruncated);

    nameBytes.resize(static_cast<std::size_t>(nameSize));
    if (pack.sgetn(nameBytes.data(), nameSize) != nameSize) return failed(PackStatus::readFailed);
    PackRecord record;
    record.name.resize(nameLength);
    for (std::uint32_t unit = 0; unit < nameLength; ++unit) {
      // One element per UTF-16 unit, even where wchar_t is wider; a surrogate pair stays two
      // elements.
      record.name[unit] = static_cast<wchar_t>(readLittleEndian16(nameBytes.data() + 2 * unit));
    }
    if (!readU32(pack, record.entry.offset) || !readU32(pack, record.entry.size)) {
      return failed(PackStatus::readFailed);
    }
    left -= nameSize + 8;
    // An entry ending exactly at the end of the file passes.
    if (std::int64_t(record.entry.offset) + record.entry.size > size) return failed(PackStatus::entryPastEnd);
    index.records.push_back(std::move(record));
  }
  return index;
}

}  // namespace lks::file_system
