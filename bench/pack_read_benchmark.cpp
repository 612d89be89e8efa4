// Reads a 256 MiB pack entry through IMGInputStream in 64 KiB pieces, and the
// same bytes of the same file with plain fread, and prints both throughputs.
// Usage: pack_read_benchmark [DIRECTORY]   (default: the system temp folder)
// The pack is written once per run and removed afterwards; each reader runs
// after a warm-up pass, so both read from the same (cached) state.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/file_system/os_file_access.h"
#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/unicode_file_stream.h"
#include "tools/wide_paths/wide_path_of.h"

namespace fs = std::filesystem;
using namespace lks::file_system;
using tools::widePathOf;

namespace {

constexpr std::uint32_t kEntrySize = 256u << 20;
constexpr std::size_t kPiece = 64 << 10;
constexpr std::uint32_t kLead = 4096;  // the entry does not start at 0

bool writePack(const fs::path& path) {
  std::FILE* file = os::openFile(widePathOf(path), os::OpenMode::writeBinary);
  if (!file) return false;
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
  std::fwrite(block.data(), 1, kLead, file);
  for (std::uint32_t written = 0; written < kEntrySize; written += static_cast<std::uint32_t>(block.size())) {
    std::fwrite(block.data(), 1, block.size(), file);
  }
  const std::uint32_t indexOffset = kLead + kEntrySize;
  std::string index;
  appendLittleEndian32(index, 1);
  appendLittleEndian32(index, 5);
  for (char16_t unit : std::u16string(u"movie")) appendLittleEndian16(index, unit);
  appendLittleEndian32(index, kLead);
  appendLittleEndian32(index, kEntrySize);
  appendLittleEndian32(index, indexOffset);
  std::fwrite(index.data(), 1, index.size(), file);
  return std::fclose(file) == 0;
}

// Returns bytes read; sum keeps the reads from being optimised away.
std::uint64_t readWithPack(const fs::path& path, std::uint64_t& sum) {
  PackFileSystem pack(std::make_shared<UnicodeInputFileStream>(
      os::openFile(widePathOf(path), os::OpenMode::readBinary)));
  auto in = pack.openInput(L"movie");
  if (!in) return 0;
  std::vector<char> piece(kPiece);
  std::uint64_t total = 0;
  while (in->read(piece.data(), static_cast<std::streamsize>(kPiece)) || in->gcount() > 0) {
    total += static_cast<std::uint64_t>(in->gcount());
    sum += static_cast<unsigned char>(piece[0]);
  }
  return total;
}

std::uint64_t readWithFread(const fs::path& path, std::uint64_t& sum) {
  std::FILE* file = os::openFile(widePathOf(path), os::OpenMode::readBinary);
  if (!file) return 0;
  os::seekFile(file, kLead, SEEK_SET);
  std::vector<char> piece(kPiece);
  std::uint64_t total = 0;
  while (total < kEntrySize) {
    const std::size_t got = std::fread(piece.data(), 1, kPiece, file);
    if (got == 0) break;
    total += got;
    sum += static_cast<unsigned char>(piece[0]);
  }
  std::fclose(file);
  return total;
}

template <typename Reader>
double mebibytesPerSecond(Reader reader, const fs::path& path, std::uint64_t& sum) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t bytes = reader(path, sum);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bytes != kEntrySize) return 0;
  return bytes / 1048576.0 / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path directory = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const fs::path path = directory / "pack_read_benchmark.pack";
  std::printf("writing %u MiB pack to %s\n", kEntrySize >> 20, path.string().c_str());
  if (!writePack(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return 1;
  }
  std::uint64_t sum = 0;
  readWithFread(path, sum);  // warm-up: both readers then start from a cached file
  double packRate = 0;
  double plainRate = 0;
  for (int round = 0; round < 3; ++round) {  // best of three each
    packRate = std::max(packRate, mebibytesPerSecond(readWithPack, path, sum));
    plainRate = std::max(plainRate, mebibytesPerSecond(readWithFread, path, sum));
  }
  std::error_code ignored;
  fs::remove(path, ignored);
  if (packRate == 0 || plainRate == 0) {
    std::fprintf(stderr, "a reader did not deliver the whole entry\n");
    return 1;
  }
  std::printf("IMGInputStream: %8.1f MiB/s\nplain fread:    %8.1f MiB/s\nratio:          %8.2f (target >= 0.80)\n",
              packRate, plainRate, packRate / plainRate);
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sum));
  return 0;
}
