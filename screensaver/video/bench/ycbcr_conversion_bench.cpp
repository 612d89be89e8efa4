// YCbCr to RGB conversion of a 1280x720 picture into a surface: the scalar
// reference and the fast form, against libyuv's I420ToARGB on the same
// picture held as I420 planes.
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"
#include "screensaver/video/bench/bench_clock.h"

#include <libyuv/convert_argb.h>
#include <libyuv/cpu_id.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int Width = 1280, Height = 720;

// One way of converting the picture, and the best rate it reached.
struct Candidate {
    const char* name;
    std::function<void()> convert;
    // Run around each batch (CPU feature masks).
    std::function<void()> before = [] {}, after = [] {};
    double best = 0;
};

// Best Mpixels/s of each candidate over timed batches taken in turn, so that
// other load on the machine falls on all of them alike.
void measure(std::vector<Candidate>& candidates)
{
    for (Candidate& candidate : candidates) {
        candidate.before();
        candidate.convert();
        candidate.after();
    }
    for (int batch = 0; batch < 15; ++batch) {
        for (Candidate& candidate : candidates) {
            const int repeats = 20;
            candidate.before();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < repeats; ++i)
                candidate.convert();
            const double rate = double(Width) * Height * repeats / secondsSince(start) / 1e6;
            candidate.after();
            candidate.best = rate > candidate.best ? rate : candidate.best;
        }
    }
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

    auto libyuv = [&] {
        libyuv::I420ToARGB(y.data(), Width, u.data(), Width / 2, v.data(), Width / 2, surface.data(), pitch, Width, Height);
    };
    std::vector<Candidate> candidates{
        {"convertYCbCrFrame (fast)", [&] { pr::convertYCbCrFrame(words.data(), Width, Height, surface.data(), pitch); }},
        // The form CPUs without AVX2 get, against libyuv held to SSSE3.
        {"our SSSE3 row", [&] {
             const pr::YCbCrRow row = pr::ssse3YCbCrRow() ? pr::ssse3YCbCrRow() : pr::convertYCbCrRowScalar;
             for (int r = 0; r < Height; ++r)
                 row(&words[size_t(r) * Width], Width, &surface[size_t(r) * pitch]);
         }},
        {"scalar reference", [&] {
             for (int row = 0; row < Height; ++row)
                 pr::convertYCbCrRowScalar(&words[size_t(row) * Width], Width, &surface[size_t(row) * pitch]);
         }},
        {"libyuv I420ToARGB", libyuv},
        // libyuv's lowest SIMD level for this conversion is SSSE3; ours is SSE2.
        {"libyuv, SSSE3 at most", libyuv,
         [] { libyuv::MaskCpuFlags(libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 | libyuv::kCpuHasSSSE3); },
         [] { libyuv::MaskCpuFlags(-1); }},
    };
    measure(candidates);
    std::printf("YCbCr to RGB, %dx%d into a %d-byte pitch surface (best of 15 batches, taken in turn)\n", Width, Height, pitch);
    for (const Candidate& candidate : candidates)
        std::printf("  %-25s %8.1f Mpixels/s\n", candidate.name, candidate.best);
    std::printf("  ratio fast/libyuv         %8.2f   (target >= 0.70)\n", candidates[0].best / candidates[3].best);
    std::printf("  ratio SSSE3/libyuv SSSE3  %8.2f\n", candidates[1].best / candidates[4].best);
    return 0;
}
