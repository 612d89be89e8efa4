#pragma once

#include "screensaver/pr/dx8_render_target.h"
#include "screensaver/pr/dx8_texture.h"
#include "screensaver/pr/renderer.h"

#include <windows.h>
#include <d3d8.h>

namespace pr {

// The Direct3D 8 renderer, bound to a device somebody else owns (the
// engine's). The own-device operations are declared for the slot order
// only: scenes, clearing, batching and clipping go through the engine.
class DX8Renderer final : public Renderer {
public:
    // The device is not counted: its owner releases it. Textures are made
    // through `calls`.
    explicit DX8Renderer(IDirect3DDevice8* device, const TextureCalls& calls = TextureCalls());
    ~DX8Renderer() override;

    // The one renderer of the process, or null.
    static DX8Renderer* instance();

    bool init(HWND, int32_t, int32_t) override { return false; }
    bool restore() override { return false; }
    void shutdown() override {}
    bool beginScene() override { return false; }
    void endScene() override {}
    void clear(uint32_t) override {}
    void setClipping(const ClipRect*) override {}
    void setTransform(float, float, float, float, float, float, float) override {}
    DX8Texture* createTextureFromMemory(const void* bytes, uint32_t count, bool mipmaps) override;
    DX8Texture* createTextureFromFile(const std::string& name, bool mipmaps) override;
    DX8Texture* createTexture(int32_t width, int32_t height) override;
    DX8Texture* createVideoTexture(int32_t width, int32_t height) override;
    void setBlendMode(int32_t) override {}
    bool createResources() override { return false; }
    void unbindTexture() override {}
    void flush(bool) override {}
    void reserved1() override {}
    void reserved2() override {}
    void reserved3() override {}
    void reserved4() override {}
    void reserved5() override {}

    IDirect3DDevice8* device() const { return device_; }

private:
    IDirect3D8* direct3D_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    ph::Pointer<DX8RenderTarget> currentTarget_;
    IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
    IDirect3DIndexBuffer8* indexBuffer_ = nullptr;
    IDirect3DSurface8* backBuffer_ = nullptr;
    IDirect3DSurface8* depthSurface_ = nullptr;
    D3DMATRIX view_ = {};
    D3DMATRIX projection_ = {};
    D3DPRESENT_PARAMETERS windowedParameters_ = {};
    D3DPRESENT_PARAMETERS fullScreenParameters_ = {};
    D3DPRESENT_PARAMETERS* presentParameters_ = nullptr;
    TextureCalls textureCalls_;
};

} // namespace pr
