/*
 * Makes, loads, measures, locks and destroys Direct3D 8 textures, whose handles are the interface
 * pointers cast to QTM_Texture. A load runs from a resource name or raw bytes through the D3DX
 * decoder and ends as a new entry at the head of loadedTextures_, which keeps the picture's own
 * size. Textures made empty get no entry, so asking for their image size gives 0 x 0.
 * Texture_Destroy drops the entry and the reference together.
 */
#include "screensaver/engine/qtm_impl.h"

#include <cstring>

// Textures made empty or loaded from image files (managed pool: they
// survive device resets), the list of loaded ones with their image sizes,
// size queries and locking.

namespace {

bool levelZero(QTM_Texture texture, D3DSURFACE_DESC* description)
{
    return texture != 0 && SUCCEEDED(asTexture(texture)->GetLevelDesc(0, description));
}

bool startsWithDdsMark(const void* data, uint32_t size)
{
    return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

} // namespace

QTM_Texture QTM_Impl::Texture_Create(int32_t width, int32_t height)
{
    IDirect3DTexture8* texture = nullptr;
    if (device_ == nullptr || width <= 0 || height <= 0 ||
        FAILED(D3DXCreateTexture(device_, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
        fail("Can't create texture");
        return 0;
    }
    return reinterpret_cast<QTM_Texture>(texture);
}

IDirect3DTexture8* QTM_Impl::loadTextureFromMemory(const void* data, uint32_t size, bool mipmaps,
                                                   D3DXIMAGE_INFO* info)
{
    // DDS files keep their own format (compressed when the device takes it);
    // everything else becomes 32-bit. Each gets the other format as a retry.
    const bool dds = startsWithDdsMark(data, size);
    // A PNG, for example, is tried as A8R8G8B8 and then as D3DFMT_UNKNOWN, which lets D3DX take
    // the format from the file.
    const D3DFORMAT formats[2] = {dds ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8, dds ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN};
    for (D3DFORMAT format : formats) {
        IDirect3DTexture8* texture = nullptr;
        // Mip count 0 asks for a full chain, 1 for the top level alone. With D3DX_FILTER_NONE the
        // picture is not stretched if the texture is made larger, and info receives the size in
        // the file.
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device_, data, size, D3DX_DEFAULT, D3DX_DEFAULT,
                                                          mipmaps ? 0 : 1, 0, format, D3DPOOL_MANAGED,
                                                          D3DX_FILTER_NONE, D3DX_DEFAULT, 0, info, nullptr,
                                                          &texture)))
            return texture;
    }
    return nullptr;
}

QTM_Texture QTM_Impl::Texture_Load(const void* nameOrData, uint32_t size, bool mipmaps)
{
    if (nameOrData == nullptr)
        return 0;
    const void* data = nameOrData;
    void* resource = nullptr;
    // Size 0 means the first argument is a resource name; Resource_Read then fills size with the
    // byte count the decoder needs.
    if (size == 0) {
        resource = Resource_Read(static_cast<const char*>(nameOrData), &size);
        if (resource == nullptr)
            return 0;
        data = resource;
    }

    D3DXIMAGE_INFO info = {};
    IDirect3DTexture8* texture = device_ != nullptr ? loadTextureFromMemory(data, size, mipmaps, &info) : nullptr;
    // D3DX has copied the pixels by now, so the buffer goes back before the result is tested and
    // both outcomes release it.
    if (resource != nullptr)
        Resource_Release(resource);
    if (texture == nullptr) {
        fail("Can't create texture");
        return 0;
    }

    auto* entry = new LoadedTexture;
    entry->texture = texture;
    entry->imageWidth = static_cast<int32_t>(info.Width);
    entry->imageHeight = static_cast<int32_t>(info.Height);
    entry->next = loadedTextures_;
    loadedTextures_ = entry;
    return reinterpret_cast<QTM_Texture>(texture);
}

void QTM_Impl::Texture_Destroy(QTM_Texture texture)
{
    // link points at the pointer that leads to the entry, so the head and later entries are
    // unlinked the same way.
    for (LoadedTexture** link = &loadedTextures_; *link != nullptr; link = &(*link)->next) {
        if (reinterpret_cast<QTM_Texture>((*link)->texture) == texture) {
            LoadedTexture* entry = *link;
            *link = entry->next;
            delete entry;
            break;
        }
    }
    if (texture != 0)
        asTexture(texture)->Release();
}

SIZE QTM_Impl::textureSize(QTM_Texture texture, bool imageSize) const
{
    // A 200 x 150 picture may sit in a 256 x 256 texture: imageSize gives 200 x 150 from the list,
    // otherwise level 0 gives 256 x 256.
    if (imageSize) {
        for (const LoadedTexture* entry = loadedTextures_; entry != nullptr; entry = entry->next)
            if (reinterpret_cast<QTM_Texture>(entry->texture) == texture)
                return SIZE{entry->imageWidth, entry->imageHeight};
        return SIZE{0, 0};
    }
    D3DSURFACE_DESC level;
    if (!levelZero(texture, &level))
        return SIZE{0, 0};
    return SIZE{static_cast<LONG>(level.Width), static_cast<LONG>(level.Height)};
}

int32_t QTM_Impl::Texture_Width(QTM_Texture texture, bool imageSize)
{
    return textureSize(texture, imageSize).cx;
}

int32_t QTM_Impl::Texture_Height(QTM_Texture texture, bool imageSize)
{
    return textureSize(texture, imageSize).cy;
}

uint32_t* QTM_Impl::Texture_Lock(QTM_Texture texture, bool readOnly, int32_t left, int32_t top, int32_t width,
                                 int32_t height)
{
    D3DSURFACE_DESC level;
    // Pixels are handed out as uint32_t, so a texture in another format, such as a compressed DDS,
    // gives null.
    if (!levelZero(texture, &level) || (level.Format != D3DFMT_A8R8G8B8 && level.Format != D3DFMT_X8R8G8B8))
        return nullptr;
    // Right and bottom are exclusive: left 10, top 20, width 30, height 40 gives 10, 20, 40, 60.
    // If width or height is 0, this area is dropped and the whole level is locked.
    const RECT area{left, top, left + width, top + height};
    D3DLOCKED_RECT locked;
    if (FAILED(asTexture(texture)->LockRect(0, &locked, width != 0 && height != 0 ? &area : nullptr,
                                            readOnly ? D3DLOCK_READONLY : 0))) {
        fail("Can't lock texture");
        return nullptr;
    }
    return static_cast<uint32_t*>(locked.pBits);
}

void QTM_Impl::Texture_Unlock(QTM_Texture texture)
{
    if (texture != 0)
        asTexture(texture)->UnlockRect(0);
}
