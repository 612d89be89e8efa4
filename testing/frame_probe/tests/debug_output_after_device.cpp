// A small program for checking a limit of 32-bit Wine under qemu: with
// "device" it creates a Direct3D 8 device (d3d8.dll loaded by name, so a
// probe beside it wins), then writes three lines of debugger output
// (OutputDebugString, which Wine delivers by raising an exception) and
// presents once; without it, only the three lines. It prints each step as it
// goes, so the last line printed shows how far it got, and exits 0 after
// "done".
#include <windows.h>

#include <d3d8.h>

#include <cstdio>
#include <cstring>

namespace {

int fail(const char* step, HRESULT result = S_OK)
{
    std::printf("%s failed (0x%08lx)\n", step, static_cast<unsigned long>(result));
    std::fflush(stdout);
    return 1;
}

void step(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool withDevice = argc > 1 && std::strcmp(argv[1], "device") == 0;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    if (withDevice) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DebugOutputAfterDevice";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowA("DebugOutputAfterDevice", "debug output", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48,
                                    nullptr, nullptr, windowClass.hInstance, nullptr);
        if (!window)
            return fail("window");
        HMODULE library = LoadLibraryA("d3d8.dll");
        using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
        auto create = library ? reinterpret_cast<CreateFunction>(
                                    reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")))
                              : nullptr;
        direct3d = create ? create(120) : nullptr;
        if (!direct3d)
            return fail("Direct3DCreate8");
        D3DDISPLAYMODE mode = {};
        HRESULT result = direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
        if (FAILED(result))
            return fail("GetAdapterDisplayMode", result);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 48;
        parameters.BackBufferFormat = mode.Format;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_COPY;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
        if (FAILED(result))
            return fail("CreateDevice", result);
        step("device created");
    }
    for (int line = 1; line <= 3; ++line) {
        char text[64];
        std::snprintf(text, sizeof(text), "debugger output line %d\n", line);
        OutputDebugStringA(text);
        std::printf("wrote debugger output line %d\n", line);
        std::fflush(stdout);
    }
    if (device) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        const HRESULT result = device->Present(nullptr, nullptr, nullptr, nullptr);
        if (FAILED(result))
            return fail("Present", result);
        step("presented");
        device->Release();
        direct3d->Release();
    }
    step("done");
    return 0;
}
