/*
 * Makes one invisible window and one windowed Direct3D 8 device when a test first asks, and hands
 * the same device to later callers. testDevice builds the holder and the other two queries go
 * through it, so any of them may come first. A failed creation is remembered too: the holder then
 * exists with a null device and nothing is retried. A test environment deletes the holder once the
 * tests have run.
 */
#include "screensaver/d3dx8/tests/test_device.h"

#include <gtest/gtest.h>

#include "screensaver/d3dx8/direct3d8_runtime.h"

namespace d3dx8_test {
namespace {

struct DeviceHolder {
  HWND window = nullptr;
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = nullptr;

  DeviceHolder() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "d3dx8_test_window";
    RegisterClassA(&windowClass);
    window = CreateWindowA("d3dx8_test_window", "d3dx8 tests", WS_OVERLAPPEDWINDOW, 0, 0,
                           kBackBufferWidth + 32, kBackBufferHeight + 64, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
    direct3d = d3dx8::createDirect3D8();
    // An early return leaves device null, and the destructor releases just what was made.
    if (window == nullptr || direct3d == nullptr) return;
    D3DDISPLAYMODE mode;
    if (FAILED(IDirect3D8_GetAdapterDisplayMode(direct3d, D3DADAPTER_DEFAULT, &mode))) return;
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = kBackBufferWidth;
    parameters.BackBufferHeight = kBackBufferHeight;
    // A windowed device takes its back buffer in the desktop's format.
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3D8_CreateDevice(direct3d, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
  }

  ~DeviceHolder() {
    // Teardown runs in reverse order of creation, so the window outlives the device that presents
    // to it.
    if (device) IDirect3DDevice8_Release(device);
    if (direct3d) IDirect3D8_Release(direct3d);
    if (window) DestroyWindow(window);
  }
};

DeviceHolder* holder = nullptr;

// Releases the device before the process unloads d3d8.dll.
class DeviceEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    delete holder;
    holder = nullptr;
  }
};

// Initialising this variable registers the environment before main starts the tests. GoogleTest
// owns the object and deletes it.
const auto* registered = testing::AddGlobalTestEnvironment(new DeviceEnvironment);

}  // namespace

IDirect3DDevice8* testDevice() {
  if (holder == nullptr) holder = new DeviceHolder;
  return holder->device;
}

bool deviceTakes(D3DFORMAT format, DWORD usage) {
  // This call also fills holder, which the format check below dereferences.
  IDirect3DDevice8* device = testDevice();
  if (device == nullptr) return false;
  D3DDISPLAYMODE mode;
  IDirect3DDevice8_GetDisplayMode(device, &mode);
  return SUCCEEDED(IDirect3D8_CheckDeviceFormat(holder->direct3d, D3DADAPTER_DEFAULT,
                                                D3DDEVTYPE_HAL, mode.Format, usage,
                                                D3DRTYPE_TEXTURE, format));
}

D3DCAPS8 deviceCaps() {
  D3DCAPS8 caps = {};
  if (testDevice() != nullptr) IDirect3DDevice8_GetDeviceCaps(testDevice(), &caps);
  return caps;
}

}  // namespace d3dx8_test
