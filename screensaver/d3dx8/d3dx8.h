// Our own D3DX 8 layer: the texture, surface and matrix helpers the engine
// and the renderer call, with the D3DX names and signatures, on top of
// Direct3D 8. Only this subset exists.
#pragma once
#include <windows.h>
#include <d3d8.h>

#define D3DX_DEFAULT ((UINT)-1)

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)

#ifndef _FACDD
#define _FACDD 0x876
#endif
#define D3DXERR_INVALIDDATA MAKE_HRESULT(1, _FACDD, 2905)

typedef enum _D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  operator float*() { return &m[0][0]; }
  operator const float*() const { return &m[0][0]; }
};
typedef D3DXMATRIX* LPD3DXMATRIX;

// Width, height and levels as the device will create them: D3DX_DEFAULT or 0
// sizes become 256, sizes are rounded up to powers of two when the device
// requires them (D3DPTEXTURECAPS_POW2, even with NONPOW2CONDITIONAL: the
// engine samples with wrap addressing), made square when it requires that,
// and cut to its maximum; levels 0 or D3DX_DEFAULT mean the full chain. A
// format the device cannot sample becomes A8R8G8B8 (D3DFMT_UNKNOWN too).
HRESULT WINAPI D3DXCheckTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth,
                                            UINT* pHeight, UINT* pNumMipLevels, DWORD Usage,
                                            D3DFORMAT* pFormat, D3DPOOL Pool);

HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height,
                                 UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture8** ppTexture);

// BMP, PNG, JPEG, TGA and DDS files. Width and Height D3DX_DEFAULT (or 0)
// take the image's size; the image is never scaled: it sits at the top-left
// of a texture that may be larger (rounded up) and is cut when the texture is
// smaller; texels outside the image are transparent black. Filter must be
// D3DX_FILTER_NONE (scaling is not part of this layer); every MipFilter
// builds the lower levels with a box filter over the whole level above.
// Format D3DFMT_UNKNOWN keeps the file's format: DDS levels (DXT1/3/5 or
// uncompressed) are copied as stored when the device takes that format;
// other images become A8R8G8B8, or X8R8G8B8 without alpha. Any other
// uncompressed format is converted to. Texels equal to a non-zero ColorKey
// become transparent black. No palette is ever written to pPalette. The
// texture is filled by locking it, so Pool must be one the device lets us
// lock (D3DPOOL_MANAGED or D3DPOOL_SYSTEMMEM).
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(
    IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width, UINT Height,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
    D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
    IDirect3DTexture8** ppTexture);

// Writes D3DXIFF_BMP only: 32 bits per pixel for surfaces with alpha, 24
// otherwise. A surface that cannot be locked is copied to a lockable one.
HRESULT WINAPI D3DXSaveSurfaceToFile(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                     IDirect3DSurface8* pSrcSurface,
                                     const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect);

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z);
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1,
                                      const D3DXMATRIX* pM2);
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b,
                                              FLOAT t, FLOAT zn, FLOAT zf);
