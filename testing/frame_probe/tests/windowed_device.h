// A window and a windowed Direct3D 8 device for the frame probe's test
// programs. d3d8.dll is loaded by name, as the screen saver loads it, so a
// probe beside the program wins.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <cstdio>

namespace frame_probe_tests {

inline int fail(const char* step, HRESULT result = S_OK)
{
    std::printf("%s failed (0x%08lx)\n", step, static_cast<unsigned long>(result));
    std::fflush(stdout);
    return 1;
}

struct WindowedDevice {
    HWND window = nullptr;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};
};

// A pop-up window of width x height and a device on it asking for no
// lockable back buffer; 0 on success, else the exit status of a program that
// printed the step that failed.
inline int createWindowedDevice(const char* name, UINT sdkVersion, UINT width, UINT height, WindowedDevice& out)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
    out.window = CreateWindowA(name, name, WS_POPUP | WS_VISIBLE, 0, 0, static_cast<int>(width),
                               static_cast<int>(height), nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!out.window)
        return fail("window");

    HMODULE library = LoadLibraryA("d3d8.dll");
    using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
    auto create = library ? reinterpret_cast<CreateFunction>(
                                reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")))
                          : nullptr;
    out.direct3d = create ? create(sdkVersion) : nullptr;
    if (!out.direct3d)
        return fail("Direct3DCreate8");
    D3DDISPLAYMODE mode = {};
    HRESULT result = out.direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    if (FAILED(result))
        return fail("GetAdapterDisplayMode", result);

    out.parameters.BackBufferWidth = width;
    out.parameters.BackBufferHeight = height;
    out.parameters.BackBufferFormat = mode.Format;
    out.parameters.BackBufferCount = 1;
    out.parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    out.parameters.hDeviceWindow = out.window;
    out.parameters.Windowed = TRUE;
    result = out.direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out.window,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &out.parameters, &out.device);
    if (FAILED(result))
        return fail("CreateDevice", result);
    return 0;
}

} // namespace frame_probe_tests
