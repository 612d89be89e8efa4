/*
 * Splits an IVF file into its frame records, lets the callback rewrite a copy of one payload, then
 * splices the result back into the file's buffer. The bytes after the payload move first, the new
 * payload follows, and the record's size field is written last.
 */
#include "cinefeed/media/fuzz/ivf_frame_mutation.h"

#include <cstring>
#include <vector>

#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/media/ivf_header.h"

namespace lks::media {

namespace {

constexpr std::size_t recordHeaderSize = 12;

struct Record {
  std::size_t at;  // of its header
  std::size_t payloadSize;
};

// The whole records after the file header, as the reader walks them.
std::vector<Record> recordsOf(const std::uint8_t* bytes, std::size_t size) {
  std::vector<Record> records;
  for (std::size_t at = IvfHeader::size; at + recordHeaderSize <= size;) {
    const std::size_t payload = file_system::readLittleEndian32(bytes + at);
    // Subtracting rather than adding keeps a huge size field from wrapping; the loop condition
    // ensures the difference is not negative.
    if (payload > size - at - recordHeaderSize) break;
    records.push_back({at, payload});
    at += recordHeaderSize + payload;
  }
  return records;
}

}  // namespace

std::size_t mutateIvfFrame(std::uint8_t* bytes, std::size_t size, std::size_t maxSize, unsigned int choice,
                           const ByteMutation& mutate) {
  if (size < IvfHeader::size || maxSize < size) return 0;
  const std::vector<Record> records = recordsOf(bytes, size);
  if (records.empty()) return 0;
  const Record& record = records[choice % records.size()];
  const std::size_t payloadAt = record.at + recordHeaderSize;
  const std::size_t after = size - payloadAt - record.payloadSize;
  // The frame may grow into whatever room the file has left.
  std::vector<std::uint8_t> payload(bytes + payloadAt, bytes + payloadAt + record.payloadSize);
  // In a 100-byte file with maxSize 120, a 30-byte payload gets 50 bytes, so the result cannot
  // pass maxSize.
  const std::size_t room = record.payloadSize + (maxSize - size);
  if (room == 0) return 0;
  payload.resize(room);
  std::size_t changed = mutate(payload.data(), record.payloadSize, room);
  if (changed > room) changed = room;
  // Must precede the copy below, or a grown payload would overwrite the start of the tail; the
  // ranges can overlap, hence memmove.
  std::memmove(bytes + payloadAt + changed, bytes + payloadAt + record.payloadSize, after);
  if (changed) std::memcpy(bytes + payloadAt, payload.data(), changed);
  const auto sizeField = static_cast<std::uint32_t>(changed);
  for (int i = 0; i < 4; ++i) bytes[record.at + i] = static_cast<std::uint8_t>(sizeField >> (8 * i));
  return payloadAt + changed + after;
}

}  // namespace lks::media
