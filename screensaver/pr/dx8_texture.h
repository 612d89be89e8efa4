#pragma once

#include "screensaver/pr/texture.h"
#include "screensaver/pr/texture_calls.h"

#include <windows.h>
#include <d3d8.h>

#include "screensaver/d3dx8/d3dx8.h"

#include <string>
#include <vector>

namespace pr {

// A texture of a Direct3D 8 device. Made by the renderer's factories, which
// hand out only textures that hold a device texture.
class DX8Texture final : public VideoTexture {
public:
    // Each made through `calls` (the renderer's).
    // Blank: one level of A8R8G8B8 in the managed pool, at least width × height.
    DX8Texture(int32_t width, int32_t height, IDirect3DDevice8* device, const TextureCalls& calls);
    // An image file held in memory.
    DX8Texture(const void* bytes, uint32_t count, bool mipmaps, IDirect3DDevice8* device, const TextureCalls& calls);
    // An image file read through the file system, relative to its base path.
    DX8Texture(const std::string& name, bool mipmaps, IDirect3DDevice8* device, const TextureCalls& calls);
    ~DX8Texture() override;

    void* nativeTexture() const override { return texture_; }
    void* nativeTextureAlias() const override { return texture_; }
    uint8_t* lock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    void unlock() override;
    bool alphaAt(int32_t x, int32_t y, uint8_t threshold) override;
    void bind() override;
    void reserved1() override {}
    void reserved2(uint32_t) override {}
    void writeFrame(const uint32_t* pixels) override;
    void writeFrameRows(const ph::YCbCrRows& rows) override;

    IDirect3DTexture8* texture() const { return texture_; }
    // Bytes from one row to the next in the current lock.
    int32_t lockedPitch() const { return lockedPitch_; }

private:
    bool decodeImage(const void* bytes, uint32_t count, bool mipmaps, TextureCalls::ImageDecoder decode);
    void takeSurfaceSize();

    IDirect3DTexture8* texture_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;  // not counted: its owner keeps it
    int32_t lockedPitch_ = 0;
    // One row of words for sources that make their rows: made once.
    std::vector<uint32_t> rowScratch_;
};

} // namespace pr
