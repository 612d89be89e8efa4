// A plain Direct3D 8 program for the frame probe's test: it asks for no
// lockable back buffer and presents frames of known colours and sizes:
//   1. 160 x 120, red with the top-left quarter (80 x 60) green
//   2. 160 x 120, blue
//   3. after a reset to 96 x 64, yellow
// It prints what failed and exits 1, or prints "presented 3" and exits 0.
#include <windows.h>

#include <d3d8.h>

#include <cstdio>

namespace {

int fail(const char* step, HRESULT result = S_OK)
{
    std::printf("%s failed (0x%08lx)\n", step, static_cast<unsigned long>(result));
    return 1;
}

} // namespace

int main()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ClearColours";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("ClearColours", "clear colours", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return fail("window");

    // Loaded by name, as the screen saver does: the probe beside the program wins.
    HMODULE library = LoadLibraryA("d3d8.dll");
    using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
    auto create = library ? reinterpret_cast<CreateFunction>(
                                reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")))
                          : nullptr;
    IDirect3D8* direct3d = create ? create(D3D_SDK_VERSION) : nullptr;
    if (!direct3d)
        return fail("Direct3DCreate8");
    D3DDISPLAYMODE mode = {};
    HRESULT result = direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    if (FAILED(result))
        return fail("GetAdapterDisplayMode", result);

    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 160;
    parameters.BackBufferHeight = 120;
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &parameters, &device);
    if (FAILED(result))
        return fail("CreateDevice", result);
    if (parameters.Flags != 0)
        return fail("the caller's flags were changed by CreateDevice");

    const D3DRECT quarter = {0, 0, 80, 60};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
    device->Clear(1, &quarter, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0);
    if (FAILED(result = device->Present(nullptr, nullptr, nullptr, nullptr)))
        return fail("first Present", result);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    if (FAILED(result = device->Present(nullptr, nullptr, nullptr, nullptr)))
        return fail("second Present", result);

    parameters.BackBufferWidth = 96;
    parameters.BackBufferHeight = 64;
    if (FAILED(result = device->Reset(&parameters)))
        return fail("Reset", result);
    if (parameters.Flags != 0)
        return fail("the caller's flags were changed by Reset");
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 255, 0), 1.0f, 0);
    if (FAILED(result = device->Present(nullptr, nullptr, nullptr, nullptr)))
        return fail("third Present", result);

    device->Release();
    direct3d->Release();
    DestroyWindow(window);
    std::printf("presented 3\n");
    return 0;
}
