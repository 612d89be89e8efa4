// The system's Direct3D 8. mingw-w64 has an import library for d3d8.dll only
// on x86, so the x64 build (the one the tests run) finds Direct3DCreate8 by
// name; both builds go through this one call.
#pragma once
#include <windows.h>
#include <d3d8.h>

namespace d3dx8 {

// Direct3DCreate8 for SDK version 120, or null when Direct3D 8 is missing.
IDirect3D8* createDirect3D8();

}  // namespace d3dx8
