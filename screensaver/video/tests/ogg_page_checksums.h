#pragma once

#include <cstddef>
#include <cstdint>

// Sets the checksum of every whole Ogg page in the bytes to what its header
// and body now hold, so that a page changed on purpose (by a fuzzer) still
// passes libogg's check and reaches the code that reads its packets. Pages
// are found as libogg's reader finds them: from a capture pattern, a whole
// page is stepped over, and bytes that start no whole page are scanned past.
// Returns how many pages it mended (changed or not).
size_t mendOggPageChecksums(uint8_t* bytes, size_t size);
