#include "screensaver/d3dx8/direct3d8_runtime.h"

namespace d3dx8 {

namespace {

// The runtime version the engine was written against; the headers' own
// D3D_SDK_VERSION is a later one.
constexpr UINT kSdkVersion = 120;

}  // namespace

IDirect3D8* createDirect3D8() {
#if defined(__i386__)
  return Direct3DCreate8(kSdkVersion);
#else
  using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
  // Kept loaded for the life of the process: every object it makes lives in it.
  static HMODULE module = LoadLibraryA("d3d8.dll");
  if (module == nullptr) return nullptr;
  auto create = reinterpret_cast<CreateFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate8")));
  return create != nullptr ? create(kSdkVersion) : nullptr;
#endif
}

}  // namespace d3dx8
