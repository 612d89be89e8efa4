// Fuzzes the pack index reader and the pack file system's entry streams
// (PackBuffer) together. Input: a little-endian 32-bit length L (cut to what
// follows), L bytes of pack file, then up to 512 operations of 6 bytes each:
// a kind (byte mod 6: open a record by its name in a case variant, seek from
// the start, the current position or the end, read, get or peek), a stream
// slot (low bit, two slots) and a little-endian signed 32-bit argument; reads
// stop after 4 MB in all. Every read is checked against the pack bytes, so
// wrong data traps as surely as a bad memory access.
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "cinefeed/file_system/ascii_lower_case.h"
#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/pack_index_reader.h"

using namespace lks::file_system;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct OpenEntry {
  std::shared_ptr<std::istream> stream;
  PackEntry entry;
  std::int64_t position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t packSize = std::min<std::size_t>(readLittleEndian32(data), size - 4);
  const std::string pack(reinterpret_cast<const char*>(data + 4), packSize);
  const std::uint8_t* ops = data + 4 + packSize;
  const std::size_t opsSize = size - 4 - packSize;

  std::stringbuf source(pack, std::ios_base::in);
  const PackIndex index = readPackIndex(source);
  std::map<std::wstring, PackEntry> winners;
  for (const PackRecord& record : index.records) {
    check(std::uint64_t(record.entry.offset) + record.entry.size <= pack.size());
    winners[asciiLowerCase(record.name)] = record.entry;
  }

  PackFileSystem packFileSystem(std::make_shared<std::istringstream>(pack));
  check(packFileSystem.status() == index.status);
  check(packFileSystem.entryCount() == winners.size());

  // Bounded work per input, so that long operation lists stay fast.
  constexpr std::size_t kMaxOperations = 512;
  std::int64_t readBudget = 4 << 20;
  std::string got;
  OpenEntry slots[2];
  for (std::size_t at = 0; at + 6 <= opsSize && at / 6 < kMaxOperations && readBudget > 0; at += 6) {
    const std::uint8_t kind = ops[at] % 6;
    OpenEntry& slot = slots[ops[at + 1] & 1];
    const auto argument = static_cast<std::int32_t>(readLittleEndian32(ops + at + 2));
    if (kind == 0) {
      // Open a record by its name in a case variant; the model expects the last
      // record with that name folded to lower case.
      if (index.records.empty()) {
        check(packFileSystem.openInput(L"x") == nullptr);
        continue;
      }
      std::wstring name = index.records[static_cast<std::uint32_t>(argument) % index.records.size()].name;
      if (argument & 0x100) {
        for (wchar_t& c : name) {
          if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        }
      }
      slot.stream = packFileSystem.openInput(name);
      check(slot.stream != nullptr);
      slot.entry = winners.at(asciiLowerCase(name));
      slot.position = 0;
      continue;
    }
    if (!slot.stream) continue;
    std::istream& in = *slot.stream;
    const std::int64_t entrySize = slot.entry.size;
    if (kind <= 3) {
      const auto direction = kind == 1 ? std::ios_base::beg : kind == 2 ? std::ios_base::cur : std::ios_base::end;
      const std::int64_t base = kind == 1 ? 0 : kind == 2 ? slot.position : entrySize;
      const std::int64_t target = base + argument;
      in.clear();
      in.seekg(argument, direction);
      if (target >= 0 && target <= entrySize) {
        check(!in.fail());
        slot.position = target;
      } else {
        check(in.fail());
        in.clear();
      }
      check(static_cast<std::int64_t>(in.tellg()) == slot.position);
    } else if (kind == 4) {
      const std::int64_t wanted = static_cast<std::uint32_t>(argument) % 300000;
      readBudget -= wanted;
      got.resize(static_cast<std::size_t>(wanted));
      in.clear();
      in.read(got.data(), wanted);
      const std::int64_t expected = std::min(wanted, entrySize - slot.position);
      check(in.gcount() == expected);
      check(std::memcmp(got.data(), pack.data() + slot.entry.offset + slot.position,
                        static_cast<std::size_t>(expected)) == 0);
      slot.position += expected;
    } else {
      in.clear();
      const int c = (argument & 1) ? in.peek() : in.get();
      if (slot.position < entrySize) {
        check(c == static_cast<unsigned char>(pack[static_cast<std::size_t>(slot.entry.offset + slot.position)]));
        if (!(argument & 1)) ++slot.position;
      } else {
        check(c == std::char_traits<char>::eof());
      }
    }
  }
  return 0;
}
