#include "screensaver/d3dx8/direct3d8_runtime.h"

namespace d3dx8 {

IDirect3D8* createDirect3D8() {
#if defined(__i386__)
  return Direct3DCreate8(D3D_SDK_VERSION);
#else
  using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
  // Kept loaded for the life of the process: every object it makes lives in it.
  static HMODULE module = LoadLibraryA("d3d8.dll");
  if (module == nullptr) return nullptr;
  auto create = reinterpret_cast<CreateFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate8")));
  return create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
#endif
}

}  // namespace d3dx8
