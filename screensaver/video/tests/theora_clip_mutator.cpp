// The Theora clip fuzzer's mutator: libFuzzer's own mutations, then every Ogg
// page's checksum mended. libogg drops a page whose checksum does not match,
// so without this nearly every changed movie loses the changed page before
// the clip or the decoder sees it. One mutation in eight keeps the checksums
// it broke, so that pages lost on the way are still tried.
#include "screensaver/video/tests/ogg_page_checksums.h"

#include <cstddef>
#include <cstdint>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0)
        mendOggPageChecksums(data, size);
    return size;
}
