#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lks::media {

// Changes one frame of an IVF file and keeps its record's size field true, so
// that the frames after it are still found where the reader looks for them.
// `mutate` changes bytes in place as libFuzzer's LLVMFuzzerMutate does (data,
// size, room) and returns their new size. `choice` picks the frame (modulo
// the whole records there are). Returns the file's new size, or 0 when the
// bytes hold no whole record (nothing is changed then).
using ByteMutation = std::function<std::size_t(std::uint8_t*, std::size_t, std::size_t)>;
std::size_t mutateIvfFrame(std::uint8_t* bytes, std::size_t size, std::size_t maxSize, unsigned int choice,
                           const ByteMutation& mutate);

}  // namespace lks::media
