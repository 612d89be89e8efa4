/*
 * Reads counted bytes through a position that read and seek keep from passing the end.
 */
#include "screensaver/ph/memory_reader.h"

#include <cstring>

namespace ph {

MemoryReader::MemoryReader(Data<char>* bytes) : bytes_(bytes) {}

uint32_t MemoryReader::read(void* buffer, uint32_t count)
{
    const uint32_t total = size();
    // Compared without adding, so a huge count cannot wrap around.
    if (position_ > total || count > total - position_) {
        // With 10 bytes and the position at 8, a read of 4 delivers nothing and leaves 10, so eof
        // turns true.
        position_ = total;
        return 0;
    }
    // Without bytes only a zero count gets this far, and bytes_ must not be dereferenced then.
    if (count > 0)
        std::memcpy(buffer, bytes_->elements + position_, count);
    position_ += count;
    return count;
}

uint32_t MemoryReader::size()
{
    return bytes_ ? bytes_->count : 0;
}

bool MemoryReader::seek(uint32_t position)
{
    if (position > size())
        return false;
    position_ = position;
    return true;
}

const char* MemoryReader::data()
{
    return bytes_ ? bytes_->elements : nullptr;
}

} // namespace ph
