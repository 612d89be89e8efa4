#include "screensaver/pr/dx8_texture.h"

#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/pr/ycbcr_to_rgb.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace pr {
namespace {

void logCreationFailure()
{
    if (logEnabled(LogInfo))
        LogLine(LogInfo) << "Can't create texture.";
}

bool isDds(const void* bytes, uint32_t count)
{
    return count >= 4 && std::memcmp(bytes, "DDS ", 4) == 0;
}

} // namespace

DX8Texture::DX8Texture(int32_t width, int32_t height, IDirect3DDevice8* device, const TextureCalls& calls)
    : device_(device)
{
    if (width <= 0 || height <= 0 || device == nullptr ||
        FAILED(calls.makeTexture(device, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_))) {
        texture_ = nullptr;
        logCreationFailure();
        return;
    }
    imageWidth_ = width;
    imageHeight_ = height;
    takeSurfaceSize();
}

DX8Texture::DX8Texture(const void* bytes, uint32_t count, bool mipmaps, IDirect3DDevice8* device,
                       const TextureCalls& calls)
    : device_(device)
{
    decodeImage(bytes, count, mipmaps, calls.decodeImage);
}

DX8Texture::DX8Texture(const std::string& name, bool mipmaps, IDirect3DDevice8* device, const TextureCalls& calls)
    : device_(device)
{
    // A missing file is reported by the file system; the texture stays empty.
    ph::IInputStream* stream = ph::FileSystem::instance()->openRead(name, false);
    if (stream == nullptr)
        return;
    if (stream->size() != 0 && stream->data() != nullptr)
        decodeImage(stream->data(), stream->size(), mipmaps, calls.decodeImage);
    stream->release();
}

DX8Texture::~DX8Texture()
{
    if (texture_ != nullptr) {
        // A lock still held by a caller is ended before the texture is given up; pointers from
        // lock() are invalid from here on.
        if (isLocked())
            unlock();
        texture_->Release();
    }
}

bool DX8Texture::decodeImage(const void* bytes, uint32_t count, bool mipmaps, TextureCalls::ImageDecoder decode)
{
    // DDS files first keep their own format; other images first become
    // A8R8G8B8. Either way the other choice is the second try.
    D3DFORMAT tries[2] = {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN};
    if (isDds(bytes, count))
        std::swap(tries[0], tries[1]);
    D3DXIMAGE_INFO info = {};
    if (bytes != nullptr && count != 0 && device_ != nullptr) {
        for (D3DFORMAT format : tries) {
            if (SUCCEEDED(decode(
                    device_, bytes, count, D3DX_DEFAULT, D3DX_DEFAULT, mipmaps ? 0 : 1, 0, format,
                    D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &texture_)))
                break;
            texture_ = nullptr;
        }
    }
    if (texture_ == nullptr) {
        logCreationFailure();
        return false;
    }
    imageWidth_ = static_cast<int32_t>(info.Width);
    imageHeight_ = static_cast<int32_t>(info.Height);
    takeSurfaceSize();
    return true;
}

// Asks the device for the real size of the top level, which may exceed the picture: where powers
// of two are required, 640 × 480 can become 1024 × 512.
void DX8Texture::takeSurfaceSize()
{
    D3DSURFACE_DESC level = {};
    if (SUCCEEDED(texture_->GetLevelDesc(0, &level))) {
        surfaceWidth_ = static_cast<int32_t>(level.Width);
        surfaceHeight_ = static_cast<int32_t>(level.Height);
    }
}

// Returns the first texel of the region, or null when nothing was locked. A zero width or height
// means the whole surface. Only the two formats with 4 bytes per texel in this order are accepted,
// as callers address texels by that layout. Rows are lockedPitch_ bytes apart, and each successful
// call needs an unlock().
uint8_t* DX8Texture::lock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    if (texture_ == nullptr || isLocked())
        return nullptr;
    D3DSURFACE_DESC level = {};
    if (FAILED(texture_->GetLevelDesc(0, &level)) ||
        (level.Format != D3DFMT_A8R8G8B8 && level.Format != D3DFMT_X8R8G8B8))
        return nullptr;
    RECT area = {x, y, x + width, y + height};
    const RECT* region = nullptr;
    if (width != 0 && height != 0) {
        // A rectangle reaching outside the surface is refused, not clipped:
        // the caller would address texels that are not there.
        if (x < 0 || y < 0 || width < 0 || height < 0 || width > surfaceWidth_ - x ||
            height > surfaceHeight_ - y)
            return nullptr;
        region = &area;
    }
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture_->LockRect(0, &locked, region, mode == kLockRead ? D3DLOCK_READONLY : 0)) ||
        locked.pBits == nullptr)
        return nullptr;
    flags_ |= kLocked;
    lockedPitch_ = locked.Pitch;
    return static_cast<uint8_t*>(locked.pBits);
}

void DX8Texture::unlock()
{
    if (texture_ == nullptr)
        return;
    texture_->UnlockRect(0);
    flags_ &= ~kLocked;
}

// Locks a single texel, so it also answers false outside the surface, for other formats and while
// a lock is held. The bytes lie in memory as blue, green, red, alpha, hence index 3. With a
// threshold of 128, an alpha of 127 gives false and 128 gives true.
bool DX8Texture::alphaAt(int32_t x, int32_t y, uint8_t threshold)
{
    const uint8_t* texel = lock(x, y, 1, 1, kLockRead);
    if (texel == nullptr)
        return false;
    uint8_t alpha = texel[3];
    unlock();
    return alpha >= threshold;
}

// Without a texture this passes null, which clears stage 0 instead of leaving the previous texture
// there.
void DX8Texture::bind()
{
    if (device_ != nullptr)
        device_->SetTexture(0, texture_);
}

void DX8Texture::writeFrame(const uint32_t* pixels)
{
    writeFrameRows(ph::YCbCrRows(pixels, uint32_t(imageWidth_), uint32_t(imageHeight_)));
}

void DX8Texture::writeFrameRows(const ph::YCbCrRows& rows)
{
    // Rows narrower or fewer than the picture would be read past their end.
    if (!rows || rows.width() != uint32_t(imageWidth_) || rows.height() != uint32_t(imageHeight_))
        return;
    // Everything the pass needs exists before the lock: nothing after it can
    // fail and leave the texture locked. Without memory for the scratch row
    // the picture is not written; this runs inside a window procedure's
    // timer tick, which nothing may leave by an exception.
    try {
        rowScratch_.resize(size_t(imageWidth_));
    } catch (const std::bad_alloc&) {
        return;
    }
    uint8_t* surface = lock(0, 0, 0, 0, kLockWrite);
    if (surface == nullptr)
        return;
    // Rows go by the pitch the lock reported. A device that made the surface
    // smaller than the picture (beyond its size limit) gets the part that fits.
    const int32_t width = imageWidth_ < surfaceWidth_ ? imageWidth_ : surfaceWidth_;
    const int32_t height = imageHeight_ < surfaceHeight_ ? imageHeight_ : surfaceHeight_;
    for (int32_t row = 0; row < height; ++row) {
        const uint32_t* words = rows.row(uint32_t(row), rowScratch_.data());
        if (words == nullptr)
            break;
        convertYCbCrRowFast(words, uint32_t(width), surface + ptrdiff_t(row) * lockedPitch_);
    }
    unlock();
}

} // namespace pr
