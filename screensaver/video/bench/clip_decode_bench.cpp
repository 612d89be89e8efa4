// Decoding speed of the clip (Ogg packets to packed YCbCr pictures) against
// ffmpeg's single-threaded decode of the same file, and the clip's heap use
// while it plays the file twice round.
//
// Usage: clip_decode_bench <movie.ogv> [ffmpeg command, default "ffmpeg"]
#include "screensaver/video/bench/bench_clock.h"
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

ph::Pointer<wf::TheoraVideoClip> openClip(const std::vector<char>& bytes)
{
    ph::Pointer<BytesStream> stream(new BytesStream(bytes), ph::adopt);
    return ph::Pointer<wf::TheoraVideoClip>(new wf::TheoraVideoClip(stream.get()), ph::adopt);
}

size_t heapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// ffmpeg's own measure of its run ("rtime=...s" from -benchmark).
double ffmpegSeconds(const std::string& ffmpeg, const std::string& path)
{
    const std::string command = ffmpeg + " -hide_banner -nostdin -benchmark -threads 1 -i '" + path + "' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    char line[512];
    double seconds = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        const char* found = std::strstr(line, "rtime=");
        if (found)
            seconds = std::atof(found + 6);
    }
    pclose(pipe);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <movie.ogv> [ffmpeg]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::string ffmpeg = argc > 2 ? argv[2] : "ffmpeg";
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }

    // Every picture in turn, as fast as the clip decodes them.
    double best = 0;
    int pictures = 0;
    wf::FrameSize size;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto clip = openClip(bytes);
        if (!clip->isOpen()) {
            std::fprintf(stderr, "no Theora stream in %s\n", path.c_str());
            return 1;
        }
        size = clip->frameSize();
        int handed = 1; // picture 0 is decoded but never handed out
        for (uint32_t index = 1;; ++index) {
            if (clip->frameAt((index + 0.5f) / 25.0f))
                ++handed;
            // The end is found up to 19 pictures ahead of the clock.
            if (clip->isFinished() && index + 1 >= clip->duration() * 25.0f)
                break;
        }
        const double seconds = secondsSince(start);
        const double rate = handed / seconds;
        if (rate > best) {
            best = rate;
            pictures = handed;
        }
    }
    double ffmpegBest = 0;
    for (int run = 0; run < 3; ++run) {
        const double seconds = ffmpegSeconds(ffmpeg, path);
        if (seconds > 0 && pictures / seconds > ffmpegBest)
            ffmpegBest = pictures / seconds;
    }
    std::printf("decode %dx%d, %d pictures (best of 3)\n", size.width, size.height, pictures);
    std::printf("  TheoraVideoClip           %8.1f pictures/s\n", best);
    std::printf("  ffmpeg -threads 1         %8.1f pictures/s\n", ffmpegBest);
    std::printf("  ratio clip/ffmpeg         %8.2f   (target >= 0.80)\n", ffmpegBest > 0 ? best / ffmpegBest : 0.0);

    // Two loops the way the movie element plays: 25 updates a second, the
    // clock wrapping at the duration.
    const size_t before = heapInUse();
    size_t peak = 0;
    {
        auto clip = openClip(bytes);
        float clock = 0, previous = 0;
        int loops = 0;
        for (int update = 0; loops < 2 && update < 1000000; ++update) {
            clock += 0.04f;
            if (clip->duration() > 0 && clip->duration() < clock)
                clock -= clip->duration();
            loops += clock < previous ? 1 : 0;
            previous = clock;
            clip->frameAt(clock);
            peak = std::max(peak, heapInUse() - before);
        }
        const double keepAll = double(clip->duration()) * 25 * size.width * size.height * 4;
        std::printf("memory over two loops of %.1f s\n", clip->duration());
        std::printf("  peak heap of the clip     %8.1f MB\n", peak / 1048576.0);
        std::printf("  keeping every picture     %8.1f MB   (target < 64 MB)\n", keepAll / 1048576.0);
    }
    return 0;
}
