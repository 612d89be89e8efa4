#pragma once

#include <streambuf>
#include <string>
#include <vector>

#include "cinefeed/file_system/pack_entry.h"

namespace lks::file_system {

// Layout: entry data anywhere; at "index offset" a count N and N records of
// { u32 name length in UTF-16 units, name, u32 data offset, u32 data size };
// the last 4 bytes of the file hold the index offset. All little-endian.
enum class PackStatus {
  ok,
  cannotOpen,
  readFailed,
  fileTooSmall,       // no room for the trailer
  indexPastEnd,       // the index offset leaves no room for the count
  countTooLarge,      // more records than the bytes after the count could hold
  recordTruncated,    // a record (or its name) runs past the end of the file
  entryPastEnd,       // an entry's data range runs past the end of the file
};

const char* describe(PackStatus status);

struct PackRecord {
  std::wstring name;  // as stored: UTF-16 code units, case kept
  PackEntry entry;
};

struct PackIndex {
  PackStatus status = PackStatus::ok;
  // Empty unless status is ok: a damaged index yields no entries at all, so a
  // pack is either usable as a whole or reported broken, never half mounted.
  std::vector<PackRecord> records;
};

// Reads the index of the pack behind `pack`, never past the end of its data and
// never allocating more than the data could hold.
PackIndex readPackIndex(std::streambuf& pack);

}  // namespace lks::file_system
