#pragma once

#include "screensaver/ph/data.h"
#include "screensaver/ph/input_stream.h"
#include "screensaver/ph/pointer.h"

namespace ph {

// Input stream over counted bytes held in memory. Reads are all or nothing.
class MemoryReader : public IInputStream {
public:
    // Retains bytes for the reader's life; null reads as empty.
    explicit MemoryReader(Data<char>* bytes);

    // A read that does not fit moves to the end and delivers nothing.
    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t size() override;
    // Positions up to and including the end are allowed.
    bool seek(uint32_t position) override;
    const char* data() override;
    uint32_t tell() override { return position_; }
    bool eof() override { return position_ >= size(); }

private:
    Pointer<Data<char>> bytes_;
    uint32_t position_ = 0;
};

} // namespace ph
