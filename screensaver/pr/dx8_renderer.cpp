#include "screensaver/pr/dx8_renderer.h"

#include "screensaver/ph/log_line.h"

#include <cstring>
#include <vector>

namespace pr {
namespace {

// A8R8G8B8: alpha 0xFF, red, green and blue 0.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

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

DX8Renderer::DX8Renderer(IDirect3DDevice8* device, const TextureCalls& calls)
    : device_(device), textureCalls_(calls)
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
    return keepIfMade(new DX8Texture(bytes, count, mipmaps, device_, textureCalls_));
}

DX8Texture* DX8Renderer::createTextureFromFile(const std::string& name, bool mipmaps)
{
    return keepIfMade(new DX8Texture(name, mipmaps, device_, textureCalls_));
}

DX8Texture* DX8Renderer::createTexture(int32_t width, int32_t height)
{
    return keepIfMade(new DX8Texture(width, height, device_, textureCalls_));
}

DX8Texture* DX8Renderer::createVideoTexture(int32_t width, int32_t height)
{
    DX8Texture* texture = createTexture(width, height);
    if (texture == nullptr)
        return nullptr;
    // Opaque black everywhere, the colour of the cleared screen: it shows
    // until the movie's first picture is written, and a screen saver must
    // not start with a white flash. The picture covers only the top-left
    // part; the rest must not show as transparent either.
    // Row by row at the locked pitch, which is at least width × 4 bytes.
    if (uint8_t* texels = texture->lock(0, 0, 0, 0, Texture::kLockWrite)) {
        const std::vector<uint32_t> blackRow(size_t(texture->surfaceWidth()), kOpaqueBlack);
        for (int32_t row = 0; row < texture->surfaceHeight(); ++row)
            std::memcpy(texels + size_t(row) * texture->lockedPitch(), blackRow.data(), blackRow.size() * 4);
        texture->unlock();
    }
    return texture;
}

} // namespace pr
