// YCbCr to RGB conversion of a 1280x720 picture into a surface: the scalar
// reference and the fast form, against libyuv's I420ToARGB on the same
// picture held as I420 planes.
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/video/bench/bench_clock.h"

#include <libyuv/convert_argb.h>
#include <libyuv/cpu_id.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int Width = 1280, Height = 720;

// Best Mpixels/s of a few timed batches.
double mpixelsPerSecond(const std::function<void()>& convert)
{
    convert();
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        const int repeats = 40;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            convert();
        const double rate = double(Width) * Height * repeats / secondsSince(start) / 1e6;
        best = rate > best ? rate : best;
    }
    return best;
}

} // namespace

int main()
{
    std::vector<uint8_t> y(Width * Height), u(Width * Height / 4), v(Width * Height / 4);
    for (int row = 0; row < Height; ++row) {
        for (int col = 0; col < Width; ++col)
            y[row * Width + col] = static_cast<uint8_t>(16 + (row * 7 + col * 3) % 220);
    }
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = static_cast<uint8_t>(i * 13);
        v[i] = static_cast<uint8_t>(255 - i * 5);
    }
    std::vector<uint32_t> words(Width * Height);
    for (int row = 0; row < Height; ++row) {
        for (int col = 0; col < Width; ++col) {
            const size_t c = (row / 2) * (Width / 2) + col / 2;
            words[row * Width + col] = uint32_t(y[row * Width + col]) << 16 | uint32_t(u[c]) << 8 | v[c];
        }
    }
    const int pitch = Width * 4;
    std::vector<uint8_t> surface(size_t(pitch) * Height, 0xFF);

    const double fast = mpixelsPerSecond([&] {
        pr::convertYCbCrFrame(words.data(), Width, Height, surface.data(), pitch);
    });
    const double scalar = mpixelsPerSecond([&] {
        for (int row = 0; row < Height; ++row)
            pr::convertYCbCrRowScalar(&words[size_t(row) * Width], Width, &surface[size_t(row) * pitch]);
    });
    const double libyuv = mpixelsPerSecond([&] {
        libyuv::I420ToARGB(y.data(), Width, u.data(), Width / 2, v.data(), Width / 2, surface.data(), pitch, Width, Height);
    });
    // libyuv's lowest SIMD level for this conversion is SSSE3; ours is SSE2.
    libyuv::MaskCpuFlags(libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 | libyuv::kCpuHasSSSE3);
    const double libyuvSsse3 = mpixelsPerSecond([&] {
        libyuv::I420ToARGB(y.data(), Width, u.data(), Width / 2, v.data(), Width / 2, surface.data(), pitch, Width, Height);
    });
    libyuv::MaskCpuFlags(-1);
    std::printf("YCbCr to RGB, %dx%d into a %d-byte pitch surface (best of 5)\n", Width, Height, pitch);
    std::printf("  convertYCbCrFrame (fast)  %8.1f Mpixels/s\n", fast);
    std::printf("  scalar reference          %8.1f Mpixels/s\n", scalar);
    std::printf("  libyuv I420ToARGB         %8.1f Mpixels/s\n", libyuv);
    std::printf("  libyuv, SSSE3 at most     %8.1f Mpixels/s\n", libyuvSsse3);
    std::printf("  ratio fast/libyuv         %8.2f   (target >= 0.70)\n", fast / libyuv);
    std::printf("  ratio fast/libyuv SSSE3   %8.2f\n", fast / libyuvSsse3);
    return 0;
}
