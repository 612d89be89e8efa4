// A small program for checking a limit of 32-bit Wine under qemu: with
// "device" it creates a Direct3D 8 device (d3d8.dll loaded by name, so a
// probe beside it wins), then writes three lines of debugger output
// (OutputDebugString, which Wine delivers by raising an exception) and
// presents once; without it, only the three lines. It prints each step as it
// goes, so the last line printed shows how far it got, and exits 0 after
// "done".
#include "testing/frame_probe/tests/windowed_device.h"

#include <cstring>

namespace {

void step(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool withDevice = argc > 1 && std::strcmp(argv[1], "device") == 0;
    frame_probe_tests::WindowedDevice made;
    if (withDevice) {
        if (const int status = frame_probe_tests::createWindowedDevice("DebugOutputAfterDevice", 120, 64, 48, made))
            return status;
        step("device created");
    }
    IDirect3DDevice8* device = made.device;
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
            return frame_probe_tests::fail("Present", result);
        step("presented");
        device->Release();
        made.direct3d->Release();
    }
    step("done");
    return 0;
}
