/*
 * Takes hold of the device's back buffer for reading: the constructor fetches and locks it,
 * pixel() picks out single colours, and the destructor unlocks and releases it. If a step fails,
 * valid() stays false and the size stays 0 by 0, so a caller checks valid() before it asks for a
 * pixel.
 */
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstddef>
#include <cstdint>

// The back buffer as the device holds it after the last frame (the engine
// asks for a lockable one).
class BackBuffer {
public:
    explicit BackBuffer(IDirect3DDevice8* device)
    {
        if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface_)))
            return;
        D3DSURFACE_DESC description;
        surface_->GetDesc(&description);
        // pixel() relies on these two formats: four bytes a pixel, stored as blue, green, red and
        // then the alpha or unused byte.
        if (description.Format != D3DFMT_X8R8G8B8 && description.Format != D3DFMT_A8R8G8B8)
            return;
        if (FAILED(surface_->LockRect(&locked_, nullptr, D3DLOCK_READONLY)))
            return;
        width_ = static_cast<int32_t>(description.Width);
        height_ = static_cast<int32_t>(description.Height);
        valid_ = true;
    }
    ~BackBuffer()
    {
        // GetBackBuffer adds a reference, so the surface is released even when the format or the
        // lock was refused; the unlock needs a lock that succeeded.
        if (valid_)
            surface_->UnlockRect();
        if (surface_)
            surface_->Release();
    }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    bool valid() const { return valid_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    void pixel(int32_t x, int32_t y, int& r, int& g, int& b) const
    {
        // Rows lie Pitch bytes apart, which can be more than width * 4. The caller keeps x and y
        // inside width() and height().
        const auto* row = static_cast<const unsigned char*>(locked_.pBits) + static_cast<size_t>(y) * locked_.Pitch;
        b = row[x * 4];
        g = row[x * 4 + 1];
        r = row[x * 4 + 2];
    }

private:
    IDirect3DSurface8* surface_ = nullptr;
    D3DLOCKED_RECT locked_ = {};
    int32_t width_ = 0, height_ = 0;
    bool valid_ = false;
};
