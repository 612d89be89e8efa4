#pragma once
// A real Direct3D 9 device on a hidden window, with d3d9.dll loaded by name so
// that neither the test host nor the plug-in links it.
#include <d3d9.h>
#include <windows.h>

class RealDevice {
 public:
  // D3DCREATE_MULTITHREADED added to `behaviour` lets a second thread draw, as the player's render thread does.
  explicit RealDevice(DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
    library_ = LoadLibraryA("d3d9.dll");
    if (!library_) return;
    using Create = IDirect3D9*(WINAPI*)(UINT);
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(library_, "Direct3DCreate9")));
    if (!create || !(d3d_ = create(D3D_SDK_VERSION))) return;
    window_ = CreateWindowA("STATIC", "cinefeed test", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    D3DPRESENT_PARAMETERS present = {};
    present.Windowed = TRUE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.BackBufferFormat = D3DFMT_UNKNOWN;
    present.hDeviceWindow = window_;
    d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, behaviour, &present,
                       &device_);
  }
  ~RealDevice() {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) DestroyWindow(window_);
    if (library_) FreeLibrary(library_);
  }
  RealDevice(const RealDevice&) = delete;
  RealDevice& operator=(const RealDevice&) = delete;

  IDirect3DDevice9* device() const { return device_; }

  // A lockable A8R8G8B8 texture as the player would create for a video.
  IDirect3DTexture9* createTexture(UINT width, UINT height) const {
    IDirect3DTexture9* texture = nullptr;
    if (device_)
      device_->CreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
    return texture;
  }

 private:
  HMODULE library_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  HWND window_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};
