#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The input of the ZIP pack fuzz targets as the readers see it: the bytes as
// a file that can be opened by path, and the entries that minizip itself
// lists in them, to judge what the readers give back.
class ZipFuzzInput {
public:
    struct Entry {
        std::string name;  // all of it, zero bytes included
        uint32_t crc = 0;
        uint64_t size = 0;  // uncompressed
        bool encrypted = false;
    };

    ZipFuzzInput();
    ~ZipFuzzInput();
    ZipFuzzInput(const ZipFuzzInput&) = delete;
    ZipFuzzInput& operator=(const ZipFuzzInput&) = delete;

    // Replaces the file's contents with bytes.
    void write(const uint8_t* bytes, size_t size);
    // A path that opens the file (in memory, not on a disk).
    const std::string& path() const { return path_; }
    // The entries in directory order, up to the first that cannot be listed.
    std::vector<Entry> entries() const;

private:
    int descriptor_;
    std::string path_;
};

// Traps, so that libFuzzer keeps the input: a wrong answer is as much a
// finding as a bad memory access.
inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
