#pragma once

#include <windows.h>
#include <d3d8.h>

#include "screensaver/d3dx8/d3dx8.h"

namespace pr {

// The D3DX kit's calls that make a texture: from an image file held in
// memory, and blank. The renderer hands its calls to every texture it makes;
// by default they are the kit's own.
struct TextureCalls {
    using ImageDecoder = HRESULT(WINAPI*)(IDirect3DDevice8*, LPCVOID, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                          D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                          IDirect3DTexture8**);
    using TextureMaker = HRESULT(WINAPI*)(IDirect3DDevice8*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                          IDirect3DTexture8**);

    ImageDecoder decodeImage = D3DXCreateTextureFromFileInMemoryEx;
    TextureMaker makeTexture = D3DXCreateTexture;
};

} // namespace pr
