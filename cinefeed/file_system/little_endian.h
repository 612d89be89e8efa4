/*
 * Reads and writes integers byte by byte, so the result depends on neither the host's byte order
 * nor the data's alignment.
 */
#pragma once
// The byte order of every integer in pack and IVF files.
#include <cstdint>
#include <string>

namespace lks::file_system {

inline std::uint16_t readLittleEndian16(const void* data) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t readLittleEndian32(const void* data) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Each byte is widened to unsigned first, since shifting 0x80 or more by 24 would overflow int.
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

inline void appendLittleEndian16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

inline void appendLittleEndian32(std::string& out, std::uint32_t value) {
  // Lowest byte first: 0x12345678 appends 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace lks::file_system
