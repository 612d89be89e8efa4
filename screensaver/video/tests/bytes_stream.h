#pragma once

#include "screensaver/ph/input_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Input stream over bytes in memory. Reads deliver what is there, like a
// file; with allOrNothing a read past the end delivers nothing and moves to
// the end, like a stream over a buffer that refuses partial reads.
class BytesStream : public ph::IInputStream {
public:
    explicit BytesStream(std::vector<char> bytes, bool allOrNothing = false)
        : bytes_(std::move(bytes)), allOrNothing_(allOrNothing) {}

    uint32_t read(void* buffer, uint32_t count) override
    {
        const size_t left = bytes_.size() - position_;
        if (allOrNothing_ && count > left) {
            position_ = bytes_.size();
            return 0;
        }
        const size_t n = std::min<size_t>(count, left);
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        ++reads;
        return static_cast<uint32_t>(n);
    }
    uint32_t size() override { return static_cast<uint32_t>(bytes_.size()); }
    bool seek(uint32_t position) override
    {
        if (position > bytes_.size())
            return false;
        position_ = position;
        return true;
    }
    const char* data() override { return bytes_.data(); }
    uint32_t tell() override { return static_cast<uint32_t>(position_); }
    bool eof() override { return position_ >= bytes_.size(); }

    int reads = 0;

private:
    std::vector<char> bytes_;
    size_t position_ = 0;
    bool allOrNothing_;
};
