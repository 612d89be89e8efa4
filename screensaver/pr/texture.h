#pragma once

#include "screensaver/ph/ref_counter.h"
#include "screensaver/ph/ycbcr_rows.h"

#include <cstdint>

namespace pr {

// An image on the device. Sizes are the picture it was made for (image) and
// the top level as the device made it (surface: at least the image size).
// Callers elsewhere call by slot, so the order of the operations is fixed.
class Texture : public ph::RefCounter {
public:
    // Lock modes: read-only, or anything else for writing.
    static constexpr int32_t kLockRead = 1;
    static constexpr int32_t kLockWrite = 0;

    // 1: the device texture, null when creation failed.
    virtual void* nativeTexture() const = 0;
    // 2: the same answer through a second slot.
    virtual void* nativeTextureAlias() const = 0;
    // 3: address of the first locked texel (rows surface width × 4 bytes
    // apart), or null. A zero width or height locks the whole surface.
    virtual uint8_t* lock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) = 0;
    // 4
    virtual void unlock() = 0;
    // 5: whether the texel's alpha is at least `threshold`.
    virtual bool alphaAt(int32_t x, int32_t y, uint8_t threshold) = 0;
    // 6: make it the texture of stage 0 of its device.
    virtual void bind() = 0;
    // 7 and 8: kept free in the slot order.
    virtual void reserved1() = 0;
    virtual void reserved2(uint32_t) = 0;

    int32_t imageWidth() const { return imageWidth_; }
    int32_t imageHeight() const { return imageHeight_; }
    int32_t surfaceWidth() const { return surfaceWidth_; }
    int32_t surfaceHeight() const { return surfaceHeight_; }
    bool isLocked() const { return (flags_ & kLocked) != 0; }

protected:
    static constexpr uint32_t kLocked = 1;

    int32_t imageWidth_ = 0;
    int32_t imageHeight_ = 0;
    int32_t surfaceWidth_ = 0;
    int32_t surfaceHeight_ = 0;
    uint32_t flags_ = 0;
};

// A texture that takes decoded movie frames.
class VideoTexture : public Texture {
public:
    // 9: converts one frame of image width × image height packed Y/Cb/Cr
    // words (Y << 16 | Cb << 8 | Cr) into the top-left of the surface; the
    // alpha bytes keep what they had.
    virtual void writeFrame(const uint32_t* pixels) = 0;
    // 10: the same for a picture given a row at a time; rows of another
    // size than the image are not written.
    virtual void writeFrameRows(const ph::YCbCrRows& rows) = 0;
};

} // namespace pr
