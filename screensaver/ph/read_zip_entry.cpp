#include "screensaver/ph/read_zip_entry.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdlib>

namespace ph {
namespace {

// The first buffer: most resources fit in one, and a claim alone gets no more.
constexpr uint64_t FirstCapacity = 64u << 10;
// unzReadCurrentFile returns an int: each call asks for less than that can count.
constexpr uint64_t MostPerRead = 1u << 30;

} // namespace

bool readZipEntry(void* zip, uint64_t claimedSize, uint64_t limit, ZipEntryBytes& entry)
{
    entry = ZipEntryBytes{};
    if (claimedSize > limit || claimedSize > UINT32_MAX)
        return false;
    // Doubling keeps the copies of a long entry to about its own size.
    uint64_t capacity = std::min(claimedSize, FirstCapacity);
    char* buffer = static_cast<char*>(std::malloc(capacity != 0 ? static_cast<size_t>(capacity) : 1u));
    uint64_t total = 0;
    bool failed = buffer == nullptr;
    while (!failed && total < claimedSize) {
        if (total == capacity) {
            capacity = std::min(claimedSize, capacity * 2);
            char* grown = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(capacity)));
            if (grown == nullptr) {
                failed = true;
                break;
            }
            buffer = grown;
        }
        const unsigned chunk = static_cast<unsigned>(std::min(capacity - total, MostPerRead));
        const int got = unzReadCurrentFile(zip, buffer + total, chunk);
        if (got <= 0)
            failed = true;
        else
            total += static_cast<uint64_t>(got);
    }
    // One more byte must not be there: the entry is longer than it claims otherwise.
    char extra;
    if (failed || unzReadCurrentFile(zip, &extra, 1) != 0) {
        std::free(buffer);
        return false;
    }
    entry.bytes = buffer;
    entry.size = static_cast<uint32_t>(claimedSize);
    return true;
}

} // namespace ph
