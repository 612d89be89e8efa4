#pragma once

#include "screensaver/engine/graphics/engine_primitives.h"

#include <windows.h>
#include <d3d8.h>

// The one dynamic vertex buffer holds this many vertices; the fixed index
// buffer describes this many quads.
constexpr int32_t kVertexCapacity = 4000;
constexpr int32_t kQuadCapacity = 1000;

// Texture handles are the Direct3D textures themselves.
inline IDirect3DTexture8* asTexture(QTM_Texture handle)
{
    return reinterpret_cast<IDirect3DTexture8*>(handle);
}

// A render target of Target_Create; its address is the handle. The texture
// and depth surface live in the default pool and are made again after every
// device reset, so the entry remembers whether it wants a depth surface.
struct RenderTarget {
    int32_t width = 0;
    int32_t height = 0;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DSurface8* depth = nullptr;
    bool wantsDepth = false;
    RenderTarget* next = nullptr;
};

// A texture made by Texture_Load, with the size of its image file (the
// texture itself may be larger).
struct LoadedTexture {
    IDirect3DTexture8* texture = nullptr;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    LoadedTexture* next = nullptr;
};

// Primitive types of a batch.
namespace primitive_type {
constexpr int32_t Lines = 2;
constexpr int32_t Triangles = 3;
constexpr int32_t Quads = 4;
} // namespace primitive_type
