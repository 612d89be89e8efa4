#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cinefeed/file_system/little_endian.h"

namespace lks::file_system::testing {

// Builds pack bytes in memory: entry data first, then the index, then the
// trailer. Records can be given explicitly to describe damaged indexes.
class PackImage {
 public:
  struct Record {
    std::u16string name;
    std::uint32_t offset;
    std::uint32_t size;
  };

  // Stores data (after `gap` filler bytes) and returns its record.
  Record add(const std::u16string& name, const std::string& data, std::size_t gap = 0) {
    body_.append(gap, '\x5A');
    Record record{name, static_cast<std::uint32_t>(body_.size()), static_cast<std::uint32_t>(data.size())};
    body_ += data;
    records_.push_back(record);
    return record;
  }
  void addRecord(const Record& record) { records_.push_back(record); }

  static std::string recordBytes(const Record& record) {
    std::string out;
    appendLittleEndian32(out, static_cast<std::uint32_t>(record.name.size()));
    for (char16_t unit : record.name) appendLittleEndian16(out, unit);
    appendLittleEndian32(out, record.offset);
    appendLittleEndian32(out, record.size);
    return out;
  }

  std::string bytes() const {
    std::string out = body_;
    const auto indexOffset = static_cast<std::uint32_t>(out.size());
    appendLittleEndian32(out, static_cast<std::uint32_t>(records_.size()));
    for (const Record& record : records_) out += recordBytes(record);
    appendLittleEndian32(out, indexOffset);
    return out;
  }

 private:
  std::string body_;
  std::vector<Record> records_;
};

// A recognisable byte pattern, different per seed, including 0xFF bytes.
inline std::string patternBytes(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    out[i] = static_cast<char>(state >> 23);
  }
  return out;
}

}  // namespace lks::file_system::testing
