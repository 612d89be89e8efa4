#pragma once

#include <cstdint>

namespace ph {

// An entry's contents in a buffer from the C heap (std::free when done).
struct ZipEntryBytes {
    char* bytes = nullptr;
    uint32_t size = 0;
};

// Reads the entry that is open in an unzip handle whole: exactly claimedSize
// bytes must come out, and no more. The buffer grows as the bytes arrive, up
// to the claim, so a size stated in a few header bytes commits no memory the
// entry's data does not fill. False, with nothing left allocated, when the
// claim is over limit, the entry yields fewer or more bytes than it claims,
// a read fails or memory runs out. An empty entry gets a valid buffer.
bool readZipEntry(void* zip, uint64_t claimedSize, uint64_t limit, ZipEntryBytes& entry);

} // namespace ph
