#include "screensaver/pr/dx8_renderer.h"

#include "screensaver/ph/log_line.h"

#include <cstring>

namespace pr {
namespace {

DX8Renderer* theRenderer = nullptr;

// Hands out only textures that hold a device texture.
DX8Texture* keepIfMade(DX8Texture* texture)
{
    if (texture->nativeTexture() != nullptr)
        return texture;
    texture->release();
    return nullptr;
}

} // namespace

DX8Renderer::DX8Renderer(IDirect3DDevice8* device) : device_(device)
{
    for (int i = 0; i < 4; ++i)
        view_.m[i][i] = 1.0f;
    theRenderer = this;
}

DX8Renderer::~DX8Renderer()
{
    currentTarget_.reset();
    currentTexture_.reset();
    if (logEnabled(LogInfo))
        LogLine(LogInfo) << "renderer destroyed.";
    if (theRenderer == this)
        theRenderer = nullptr;
}

DX8Renderer* DX8Renderer::instance() { return theRenderer; }

DX8Texture* DX8Renderer::createTextureFromMemory(const void* bytes, uint32_t count, bool mipmaps)
{
    return keepIfMade(new DX8Texture(bytes, count, mipmaps, device_));
}

DX8Texture* DX8Renderer::createTextureFromFile(const std::string& name, bool mipmaps)
{
    return keepIfMade(new DX8Texture(name, mipmaps, device_));
}

DX8Texture* DX8Renderer::createTexture(int32_t width, int32_t height)
{
    return keepIfMade(new DX8Texture(width, height, device_));
}

DX8Texture* DX8Renderer::createVideoTexture(int32_t width, int32_t height)
{
    DX8Texture* texture = createTexture(width, height);
    if (texture == nullptr)
        return nullptr;
    // Opaque white everywhere: the picture covers only the top-left part,
    // and the rest must not show as transparent.
    // Row by row at the locked pitch, which is at least width × 4 bytes.
    if (uint8_t* texels = texture->lock(0, 0, 0, 0, Texture::kLockWrite)) {
        for (int32_t row = 0; row < texture->surfaceHeight(); ++row)
            std::memset(texels + size_t(row) * texture->lockedPitch(), 0xFF,
                        size_t(texture->surfaceWidth()) * 4);
        texture->unlock();
    }
    return texture;
}

} // namespace pr
