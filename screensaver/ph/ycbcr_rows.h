#pragma once

#include <cstddef>
#include <cstdint>

namespace ph {

// A movie picture of packed Y/Cb/Cr words (Y << 16 | Cb << 8 | Cr), handed
// over a row at a time: either a whole picture of words, or, in a derived
// source, rows made on request (a decoder's planes packed a row at a time, so
// that a row is converted while it is still in the cache). A source's rows
// may point into buffers that hold the picture only for a while, so rows are
// lent by reference for the length of one call and cannot be copied.
class YCbCrRows {
public:
    // width x height words, rows without padding; no picture when null.
    YCbCrRows(const uint32_t* words, uint32_t width, uint32_t height)
        : words_(words), width_(words ? width : 0), height_(words && width ? height : 0)
    {
    }
    virtual ~YCbCrRows() = default;
    YCbCrRows(const YCbCrRows&) = delete;
    YCbCrRows& operator=(const YCbCrRows&) = delete;

    explicit operator bool() const { return height_ != 0; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Row `row` (0 at the top) of width() words: in the picture itself, or
    // made into `scratch`, which holds width() words. Null from height() on.
    const uint32_t* row(uint32_t row, uint32_t* scratch) const
    {
        if (row >= height_)
            return nullptr;
        return words_ ? words_ + static_cast<size_t>(row) * width_ : madeRow(row, scratch);
    }

protected:
    // A source that makes its rows: width x height of them, or no picture.
    YCbCrRows(uint32_t width, uint32_t height) : width_(width), height_(width ? height : 0) {}
    // Row `row`, below height(), made into `scratch`.
    virtual const uint32_t* madeRow(uint32_t, uint32_t*) const { return nullptr; }

private:
    const uint32_t* words_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

} // namespace ph
