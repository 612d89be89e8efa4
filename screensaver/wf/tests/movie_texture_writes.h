#pragma once

#include "screensaver/pr/texture.h"
#include "screensaver/wf/elements/movie_element.h"
#include "testing/win/com_slot_override.h"

#include <windows.h>
#include <d3d8.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

// Counts the pictures a movie element writes into its video texture, seen
// where they reach the platform: each is one lock of the Direct3D texture for
// writing (the LockRect slot of the texture class, which every texture
// shares). The number of a written picture is the index of the element's
// clock at the write, since the clip hands out only the clock's picture.
// One watch at a time, on the window thread.
class MovieTextureWrites {
public:
    MovieTextureWrites(wf::MovieElement& movie, float picturesPerSecond)
        : movie_(movie), picturesPerSecond_(picturesPerSecond)
    {
        pr::VideoTexture* texture = movie.texture();
        texture_ = texture ? static_cast<IDirect3DTexture8*>(texture->nativeTexture()) : nullptr;
        if (!texture_ || watching_)
            return;
        override_.reset(new ComSlotOverride(texture_, kLockRectSlot, reinterpret_cast<void*>(&lockRect)));
        originalLockRect_ = override_->original<LockRect>();
        watching_ = this;
    }
    ~MovieTextureWrites()
    {
        if (watching_ == this)
            watching_ = nullptr;
    }
    MovieTextureWrites(const MovieTextureWrites&) = delete;
    MovieTextureWrites& operator=(const MovieTextureWrites&) = delete;

    // False when the element has no texture to watch.
    bool installed() const { return override_ != nullptr; }

    uint32_t picturesWritten = 0;
    // -1 before the first picture.
    int32_t lastPictureNumber = -1;

private:
    // IUnknown's 3, IDirect3DResource8's 8 and IDirect3DBaseTexture8's 3
    // slots, then GetLevelDesc, GetSurfaceLevel and LockRect.
    static constexpr std::size_t kLockRectSlot = 16;
    using LockRect = HRESULT(WINAPI*)(IDirect3DTexture8*, UINT, D3DLOCKED_RECT*, const RECT*, DWORD);

    static HRESULT WINAPI lockRect(IDirect3DTexture8* texture, UINT level, D3DLOCKED_RECT* locked, const RECT* area,
                                   DWORD flags)
    {
        MovieTextureWrites* watch = watching_;
        if (watch && texture == watch->texture_ && !(flags & D3DLOCK_READONLY)) {
            ++watch->picturesWritten;
            watch->lastPictureNumber =
                static_cast<int32_t>(std::trunc(watch->movie_.playbackTime() * watch->picturesPerSecond_));
        }
        return originalLockRect_(texture, level, locked, area, flags);
    }

    static inline MovieTextureWrites* watching_ = nullptr;
    static inline LockRect originalLockRect_ = nullptr;

    wf::MovieElement& movie_;
    float picturesPerSecond_;
    IDirect3DTexture8* texture_ = nullptr;
    std::unique_ptr<ComSlotOverride> override_;
};
