// The IVF fuzzer's mutator. IVF has no checksums, but every frame record
// starts with the size of its payload: a mutation that inserts or erases
// bytes in a frame leaves that size wrong, and the reader then finds no frame
// after it. Three mutations in four change one frame and keep its size true;
// the fourth mutates the whole file, header and record sizes included.
#include <cstddef>
#include <cstdint>

#include "cinefeed/media/fuzz/ivf_frame_mutation.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  if (seed % 4 != 0) {
    const std::size_t mutated = lks::media::mutateIvfFrame(data, size, maxSize, seed / 4, LLVMFuzzerMutate);
    if (mutated) return mutated;
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
