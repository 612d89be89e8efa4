// The baseline of the screen saver's long runs: a bare Direct3D 8 program
// that shows what the platform itself keeps for a window like the saver's.
// A top-most pop-up over the whole screen with a windowed device on it, a
// 1 ms window timer whose every tick invalidates the window (as the saver's
// does), and clear + present at a given rate. With --quad WxH it also draws
// one WxH texture stretched over the back buffer, as the saver draws its
// movie.
//   bare_d3d8_loop SECONDS PRESENTS_PER_SECOND [--quad WxH]
// d3d8.dll is loaded by name, so a frame probe put beside the program sees
// every present. Prints the presents made, the time taken and the process's
// private commit at the end (process_counters.h).
#include <windows.h>

#include <d3d8.h>
#include <mmsystem.h>

#include "testing/win/process_counters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
        InvalidateRect(window, nullptr, FALSE);
    return DefWindowProcA(window, message, wParam, lParam);
}

struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};
constexpr DWORD kQuadFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;

// A grey ramp, so that the texture holds something to sample.
IDirect3DTexture8* createQuadTexture(IDirect3DDevice8* device, UINT width, UINT height)
{
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        for (UINT y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < width; ++x) {
                const DWORD grey = (x * 255 / width) & 0xFF;
                row[x] = 0xFF000000 | grey << 16 | grey << 8 | grey;
            }
        }
        texture->UnlockRect(0);
    }
    return texture;
}

void drawQuad(IDirect3DDevice8* device, IDirect3DTexture8* texture, float width, float height)
{
    const QuadVertex quad[4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
        {width - 0.5f, -0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
        {-0.5f, height - 0.5f, 0.0f, 1.0f, 0.0f, 1.0f},
        {width - 0.5f, height - 0.5f, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    device->SetTexture(0, texture);
    device->SetVertexShader(kQuadFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare_d3d8_loop SECONDS PRESENTS_PER_SECOND [--quad WxH]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const double rate = std::atof(argv[2]);
    unsigned quadWidth = 0;
    unsigned quadHeight = 0;
    if (argc > 4 && std::strcmp(argv[3], "--quad") == 0 &&
        std::sscanf(argv[4], "%ux%u", &quadWidth, &quadHeight) != 2) {
        std::fprintf(stderr, "--quad takes WxH\n");
        return 2;
    }
    if (seconds <= 0 || rate <= 0) {
        std::fprintf(stderr, "SECONDS and PRESENTS_PER_SECOND must be above 0\n");
        return 2;
    }

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "bare_d3d8_loop";
    RegisterClassA(&windowClass);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "bare", WS_POPUP | WS_VISIBLE,
                                  GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), width,
                                  height, nullptr, nullptr, windowClass.hInstance, nullptr);
    using Create = IDirect3D8*(WINAPI*)(UINT);
    HMODULE library = LoadLibraryA("d3d8.dll");
    const auto create =
        library ? reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")))
                : nullptr;
    IDirect3D8* direct3d = create ? create(D3D_SDK_VERSION) : nullptr;
    D3DDISPLAYMODE mode = {};
    if (!window || !direct3d || FAILED(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        std::fprintf(stderr, "no window or no Direct3D 8\n");
        return 1;
    }
    // The saver's windowed parameters: the screen's size and format, copied to the window at vertical sync.
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device))) {
        std::fprintf(stderr, "no Direct3D 8 device\n");
        return 1;
    }
    IDirect3DTexture8* texture = quadWidth > 0 ? createQuadTexture(device, quadWidth, quadHeight) : nullptr;
    if (quadWidth > 0 && !texture) {
        std::fprintf(stderr, "no %ux%u texture\n", quadWidth, quadHeight);
        return 1;
    }
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    timeBeginPeriod(1);
    SetTimer(window, 1, 1, nullptr);
    const DWORD start = timeGetTime();
    const double period = 1000.0 / rate;
    unsigned long presents = 0;
    while (timeGetTime() - start < seconds * 1000.0) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (timeGetTime() - start < presents * period) {
            Sleep(1);
            continue;
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(presents & 0xFF, 0, 0), 1.0f, 0);
        device->BeginScene();
        if (texture)
            drawQuad(device, texture, static_cast<float>(width), static_cast<float>(height));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        ++presents;
    }
    const double elapsed = (timeGetTime() - start) / 1000.0;
    std::printf("presents %lu in %.1f s (%.1f a second), private commit %.1f MB at the end\n", presents, elapsed,
                presents / elapsed, process_counters::privateCommit() / 1048576.0);
    KillTimer(window, 1);
    timeEndPeriod(1);
    if (texture)
        texture->Release();
    device->Release();
    direct3d->Release();
    DestroyWindow(window);
    return 0;
}
