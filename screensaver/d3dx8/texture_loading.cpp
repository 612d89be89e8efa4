// D3DXCreateTextureFromFileInMemoryEx: decode, choose the texture's shape and
// format, then fill every level, either with the DDS file's own blocks or
// with 32-bit pixels converted to the texture's format.
#include <algorithm>
#include <cstring>

#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/dds_file.h"
#include "screensaver/d3dx8/device_texture_support.h"
#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/texture_shape.h"

namespace {

using d3dx8::ArgbImage;
using d3dx8::DdsFile;
using d3dx8::ImageDescription;
using d3dx8::PixelFormat;

// A plain cast is enough because both enumerations use the same numbers; the assertions below hold
// that for four of the formats.
D3DFORMAT toD3dFormat(PixelFormat format) { return static_cast<D3DFORMAT>(format); }
PixelFormat toPixelFormat(D3DFORMAT format) { return static_cast<PixelFormat>(format); }

static_assert(D3DFMT_A8R8G8B8 == D3DFORMAT(PixelFormat::A8R8G8B8), "format codes");
static_assert(D3DFMT_R5G6B5 == D3DFORMAT(PixelFormat::R5G6B5), "format codes");
static_assert(D3DFMT_A8L8 == D3DFORMAT(PixelFormat::A8L8), "format codes");
static_assert(D3DFMT_DXT5 == D3DFORMAT(PixelFormat::Dxt5), "format codes");

// The picture, in whichever form the file gave it.
struct SourceImage {
  ImageDescription description;
  bool isDds = false;
  DdsFile dds;      // when isDds
  ArgbImage argb;   // top level as 32-bit pixels, filled on demand for DDS
};

// A DDS file is only parsed here and its pixels stay as stored, while any other image is decoded
// to 32-bit pixels at once. A file with the DDS mark that fails to parse is refused without trying
// the other decoders.
bool decodeSource(const uint8_t* data, size_t size, SourceImage& source) {
  if (d3dx8::startsWithDdsMark(data, size)) {
    source.isDds = true;
    if (!d3dx8::parseDdsFile(data, size, source.dds)) return false;
    source.description = source.dds.description;
    return true;
  }
  return d3dx8::decodeCommonImageFile(data, size, source.argb, source.description);
}

// A DDS file whose format is known to Direct3D can go into the texture as
// stored when nothing needs converting.
bool canKeepStoredLevels(const SourceImage& source, D3DFORMAT wanted, D3DCOLOR colorKey) {
  const PixelFormat stored = source.description.format;
  // A colour key has to be compared with single pixels, which a plain copy of stored bytes cannot
  // do.
  if (!source.isDds || stored == PixelFormat::Unknown || colorKey != 0) return false;
  return wanted == D3DFMT_UNKNOWN || wanted == toD3dFormat(stored);
}

// A format the caller names wins. Otherwise the result has 32 bits, with alpha when the source may
// carry it. Block-compressed files count as having alpha whatever their masks say, since even DXT1
// can mark texels transparent.
D3DFORMAT convertedFormat(const SourceImage& source, D3DFORMAT wanted) {
  if (wanted != D3DFMT_UNKNOWN) return wanted;
  const bool alpha = source.isDds ? source.dds.masks.alpha != 0 ||
                                        d3dx8::isBlockCompressed(source.description.format)
                                  : d3dx8::hasAlpha(source.description.format);
  return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Copies stored rows (or rows of DXT blocks) into a locked level, clipped to
// the level's size; the rest of the level is cleared.
HRESULT copyStoredLevel(IDirect3DTexture8* texture, UINT level, const DdsFile& dds,
                        const d3dx8::DdsLevel& stored) {
  D3DSURFACE_DESC desc;
  if (FAILED(IDirect3DTexture8_GetLevelDesc(texture, level, &desc))) return D3DERR_INVALIDCALL;
  const bool blocks = d3dx8::isBlockCompressed(dds.description.format);
  // From here on sizes are counted in units, single pixels or 4 × 4 blocks, so one loop serves
  // both kinds of format.
  const UINT unit = blocks ? 4 : 1;  // pixels per stored row step and column step
  // A DXT1 block takes 8 bytes, the other DXT formats 16.
  const size_t unitBytes = blocks ? (dds.description.format == PixelFormat::Dxt1 ? 8 : 16)
                                  : dds.masks.bitsPerPixel / 8;
  // Rounded up, because a partly covered block is still stored whole: 5 pixels need 2 blocks, and
  // a 1 × 1 level still needs one.
  const UINT sourceColumns = (stored.width + unit - 1) / unit;
  const UINT sourceRows = (stored.height + unit - 1) / unit;
  const UINT levelColumns = (desc.Width + unit - 1) / unit;
  const UINT levelRows = (desc.Height + unit - 1) / unit;

  D3DLOCKED_RECT locked;
  if (FAILED(IDirect3DTexture8_LockRect(texture, level, &locked, nullptr, 0))) {
    return D3DERR_INVALIDCALL;
  }
  // The narrower of the two rows, so the copy neither runs past the level's row nor reads into the
  // next stored row.
  const size_t rowBytes = std::min(sourceColumns, levelColumns) * unitBytes;
  auto* target = static_cast<uint8_t*>(locked.pBits);
  for (UINT row = 0; row < levelRows; ++row) {
    uint8_t* line = target + size_t(row) * locked.Pitch;
    // Cleared before the copy, so columns and rows the file does not reach end up zero. The pitch
    // padding is left alone.
    std::memset(line, 0, levelColumns * unitBytes);
    if (row < sourceRows) {
      // Stored rows follow each other without padding, so the source steps by its own full width
      // even when the copy is clipped, while the target steps by the pitch.
      std::memcpy(line, stored.data + size_t(row) * sourceColumns * unitBytes, rowBytes);
    }
  }
  IDirect3DTexture8_UnlockRect(texture, level);
  return D3D_OK;
}

// Stops at the shorter of the two level counts and at the first failure; releasing the texture is
// left to the caller.
HRESULT fillFromStoredLevels(IDirect3DTexture8* texture, const DdsFile& dds) {
  const UINT levels = IDirect3DTexture8_GetLevelCount(texture);
  for (UINT level = 0; level < levels && level < dds.levels.size(); ++level) {
    HRESULT result = copyStoredLevel(texture, level, dds, dds.levels[level]);
    if (FAILED(result)) return result;
  }
  return D3D_OK;
}

// Nothing is clipped here: the pixels must already have the level's own size, or the loops would
// write outside the locked rows.
HRESULT writeLevel(IDirect3DTexture8* texture, UINT level, const ArgbImage& pixels,
                   const d3dx8::ChannelMasks& masks) {
  D3DLOCKED_RECT locked;
  if (FAILED(IDirect3DTexture8_LockRect(texture, level, &locked, nullptr, 0))) {
    return D3DERR_INVALIDCALL;
  }
  const uint32_t step = masks.bitsPerPixel / 8;
  for (uint32_t y = 0; y < pixels.height; ++y) {
    uint8_t* line = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
    for (uint32_t x = 0; x < pixels.width; ++x) {
      d3dx8::packFromArgb(masks, pixels.at(x, y), line + size_t(x) * step);
    }
  }
  IDirect3DTexture8_UnlockRect(texture, level);
  return D3D_OK;
}

// The image unscaled at the top-left of the level-0 size, cut when the level
// is smaller; lower levels are box-filtered from the whole level above, so
// sampling a smaller level shows the same picture.
HRESULT fillFromPixels(IDirect3DTexture8* texture, const ArgbImage& image, D3DCOLOR colorKey) {
  D3DSURFACE_DESC desc;
  // Size and format come from the texture itself, because creation may have rounded the size or
  // chosen another format than the one asked for.
  if (FAILED(IDirect3DTexture8_GetLevelDesc(texture, 0, &desc))) return D3DERR_INVALIDCALL;
  d3dx8::ChannelMasks masks;
  if (!d3dx8::masksOf(toPixelFormat(desc.Format), masks)) return D3DERR_INVALIDCALL;

  ArgbImage level;
  level.width = desc.Width;
  level.height = desc.Height;
  // Zero is transparent black, which is what remains wherever the image does not reach.
  level.pixels.assign(size_t(level.width) * level.height, 0);
  // A 5 × 3 image on an 8 × 4 level fills the first five pixels of the first three rows.
  const uint32_t width = std::min(image.width, level.width);
  const uint32_t height = std::min(image.height, level.height);
  for (uint32_t y = 0; y < height; ++y) {
    std::copy_n(&image.pixels[size_t(y) * image.width], width, &level.pixels[size_t(y) * level.width]);
  }
  // All 32 bits must match, alpha included. This runs before the smaller levels are made, so the
  // key colour is not blended into them.
  if (colorKey != 0) std::replace(level.pixels.begin(), level.pixels.end(), uint32_t(colorKey), 0u);

  const UINT levels = IDirect3DTexture8_GetLevelCount(texture);
  for (UINT index = 0; index < levels; ++index) {
    // Each level is made from the one just written, so the order from 0 upwards matters.
    if (index > 0) level = d3dx8::halveImage(level);
    HRESULT result = writeLevel(texture, index, level, masks);
    if (FAILED(result)) return result;
  }
  return D3D_OK;
}

// The adjusted values stay in these by-value parameters. The caller's own width and height are
// unchanged, so a second attempt starts again from the original request.
HRESULT createTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                      D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  HRESULT result =
      D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(result)) return result;
  return IDirect3DDevice8_CreateTexture(device, width, height, levels, usage, format, pool, texture);
}

}  // namespace

// Tries two routes in turn. The first copies the DDS file's stored levels unchanged; the second
// converts the top level to 32-bit pixels and builds the smaller levels from it. A null texture
// after the first route is the signal to take the second.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(
    IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width, UINT Height,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD /*MipFilter*/,
    D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* /*pPalette*/,
    IDirect3DTexture8** ppTexture) {
  if (ppTexture != nullptr) *ppTexture = nullptr;
  if (pDevice == nullptr || pSrcData == nullptr || SrcDataSize == 0 || ppTexture == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  // Only the low byte is compared, and higher bits are ignored. D3DX_DEFAULT has 0xFF there, so it
  // is refused like the scaling filters.
  if ((Filter & 0xFF) != D3DX_FILTER_NONE) return D3DERR_INVALIDCALL;

  SourceImage source;
  if (!decodeSource(static_cast<const uint8_t*>(pSrcData), SrcDataSize, source)) {
    return D3DXERR_INVALIDDATA;
  }
  const ImageDescription& description = source.description;
  // Filled in before any texture exists, so the caller has the image's details even when creation
  // fails later.
  if (pSrcInfo != nullptr) {
    pSrcInfo->Width = description.width;
    pSrcInfo->Height = description.height;
    pSrcInfo->Depth = 1;
    pSrcInfo->MipLevels = description.levelCount;
    pSrcInfo->Format = toD3dFormat(description.format);
    pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
    pSrcInfo->ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(description.fileFormat);
  }

  // These are still wishes: an image 300 wide becomes a texture 512 wide on a device that takes
  // only powers of two and allows that width.
  const UINT width = d3dx8::isDefaultArgument(Width) ? description.width : Width;
  const UINT height = d3dx8::isDefaultArgument(Height) ? description.height : Height;
  IDirect3DTexture8* texture = nullptr;
  HRESULT result = E_FAIL;

  // The device is asked first because createTexture does not fail on an unsupported format when a
  // 32-bit one can replace it, and stored bytes would not fit that.
  if (canKeepStoredLevels(source, Format, ColorKey) &&
      d3dx8::deviceTakesTextureFormat(pDevice, Usage, toD3dFormat(description.format))) {
    // Only the stored levels exist: blocks cannot be filtered without
    // recompressing them.
    UINT levels = d3dx8::isDefaultArgument(MipLevels) ? description.levelCount
                                       : std::min<UINT>(MipLevels, description.levelCount);
    // Asking for 5 levels of a file that has 3 passes 3 here.
    result = createTexture(pDevice, width, height, levels, Usage, toD3dFormat(description.format),
                           Pool, &texture);
    if (SUCCEEDED(result)) {
      D3DSURFACE_DESC desc;
      // The device may have settled on another format after all.
      if (SUCCEEDED(IDirect3DTexture8_GetLevelDesc(texture, 0, &desc)) &&
          desc.Format == toD3dFormat(description.format)) {
        result = fillFromStoredLevels(texture, source.dds);
      } else {
        // Released and set to null so that the conversion below starts afresh.
        IDirect3DTexture8_Release(texture);
        texture = nullptr;
        result = E_FAIL;
      }
    }
  }

  // Also reached when creating the texture in the stored format failed. A failed copy of stored
  // levels keeps its texture, so it skips this block and ends in the release below.
  if (texture == nullptr) {
    // Other images were already decoded by decodeSource; a DDS file needs its top level unpacked
    // only on this route.
    if (source.isDds && !d3dx8::decodeDdsLevel(source.dds, 0, source.argb)) {
      return D3DXERR_INVALIDDATA;
    }
    // The caller's level count is passed uncut, because missing levels can be filtered from the
    // pixels.
    result = createTexture(pDevice, width, height, MipLevels, Usage,
                           convertedFormat(source, Format), Pool, &texture);
    if (FAILED(result)) return result;
    result = fillFromPixels(texture, source.argb, ColorKey);
  }

  // A failed fill of either kind ends here. The caller gets the texture, and with it the
  // reference, only on success.
  if (FAILED(result)) {
    IDirect3DTexture8_Release(texture);
    return result;
  }
  *ppTexture = texture;
  return D3D_OK;
}
