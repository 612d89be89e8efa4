// A plain Direct3D 8 program for the frame probe's test: it asks for no
// lockable back buffer and presents frames of known colours and sizes:
//   1. 160 x 120, red with the top-left quarter (80 x 60) green
//   2. 160 x 120, blue
//   3. after a reset to 96 x 64, yellow
// It prints what failed and exits 1, or prints "presented 3" and exits 0.
#include "testing/frame_probe/tests/windowed_device.h"

using frame_probe_tests::fail;

int main()
{
    frame_probe_tests::WindowedDevice made;
    if (const int status = frame_probe_tests::createWindowedDevice("ClearColours", D3D_SDK_VERSION, 160, 120, made))
        return status;
    IDirect3D8* direct3d = made.direct3d;
    IDirect3DDevice8* device = made.device;
    D3DPRESENT_PARAMETERS& parameters = made.parameters;
    HRESULT result = S_OK;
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
    DestroyWindow(made.window);
    std::printf("presented 3\n");
    return 0;
}
