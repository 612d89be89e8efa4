// Decoding speed of the clip (Ogg packets to packed YCbCr pictures) against
// ffmpeg's single-threaded decode of the same file and against libtheora
// alone (the decoder with nothing kept or packed), and the clip's heap use
// while it plays the file twice round.
//
// Usage: clip_decode_bench <movie.ogv> [ffmpeg command, default "ffmpeg"]
//        clip_decode_bench <movie.ogv> --ffmpeg-seconds=<real>,<cpu>
// The second form is for builds that cannot start ffmpeg themselves (the
// Windows build under Wine): the caller runs it and passes its best times.
//
// Both sides are timed on the wall clock and in CPU time; on a machine
// shared with other work the CPU times compare more fairly. The clip is timed
// on both of its paths: frameAt (whole packed pictures) and the one the
// screen saver takes, lendPictureAt with each row converted into a buffer
// laid out as the movie's locked texture.
#include "screensaver/ph/ycbcr_rows.h"
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/video/bench/bench_clock.h"
#include "screensaver/video/bench/decode_baseline.h"
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

ph::Pointer<wf::TheoraVideoClip> openClip(const std::vector<char>& bytes)
{
    ph::Pointer<BytesStream> stream(new BytesStream(bytes), ph::adopt);
    return ph::Pointer<wf::TheoraVideoClip>(new wf::TheoraVideoClip(stream.get()), ph::adopt);
}

// Seconds of CPU this process has used, user and system.
double cpuSeconds()
{
#if defined(_WIN32)
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7; };
    return seconds(kernel) + seconds(user);
#else
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
#endif
}

bool heapMeasured()
{
#if defined(__GLIBC__)
    return true;
#else
    return false;
#endif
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

struct Times {
    double real = 0;
    double cpu = 0;
};

// Pictures a second, on the wall clock and in CPU time, of `work`, which
// returns how many pictures it made; the count goes to `pictures`.
template <typename Work>
Times rateOf(Work work, int& pictures)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    pictures = work();
    const double real = secondsSince(start), cpu = cpuSeconds() - cpuStart;
    Times rate;
    rate.real = real > 0 ? pictures / real : 0;
    rate.cpu = cpu > 0 ? pictures / cpu : 0;
    return rate;
}

void keepBest(Times& best, const Times& times)
{
    best.real = std::max(best.real, times.real);
    best.cpu = std::max(best.cpu, times.cpu);
}

// ffmpeg's own measure of its run ("utime=... stime=... rtime=..." from
// -benchmark).
Times ffmpegTimes(const std::string& ffmpeg, const std::string& path)
{
    Times times;
#if defined(_WIN32)
    (void)ffmpeg, (void)path;
#else
    const std::string command = ffmpeg + " -hide_banner -nostdin -benchmark -threads 1 -i '" + path + "' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return times;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        const char* user = std::strstr(line, "utime=");
        const char* system = std::strstr(line, "stime=");
        const char* real = std::strstr(line, "rtime=");
        if (user && system && real) {
            times.cpu = std::atof(user + 6) + std::atof(system + 6);
            times.real = std::atof(real + 6);
        }
    }
    pclose(pipe);
#endif
    return times;
}

// One pass through the movie, every picture in turn, as fast as the clip
// decodes them; the number of pictures decoded. On a clip that has played
// before, the clock wraps to the start and the clip decodes the movie again
// from its first packet, with the decoder and buffers it already has: the
// pass a screen saver repeats for as long as it runs.
int playOnePass(wf::TheoraVideoClip& clip)
{
    int handed = 1; // picture 0 is decoded but never handed out
    for (uint32_t index = 1;; ++index) {
        if (clip.frameAt((index + 0.5f) / 25.0f))
            ++handed;
        // The end is found up to 19 pictures ahead of the clock.
        if (clip.isFinished() && index + 1 >= clip.duration() * 25.0f)
            break;
    }
    return handed;
}

// Memory laid out as the movie's texture is while locked: four bytes a
// texel, rows the power-of-two width apart that a Direct3D 8 texture without
// non-power-of-two support is made with.
struct LockedTexture {
    explicit LockedTexture(const wf::FrameSize& picture)
        : width(picture.width), height(picture.height), pitch(size_t(roundUp(picture.width)) * 4),
          texels(pitch * roundUp(picture.height))
    {
    }
    static uint32_t roundUp(uint32_t size)
    {
        uint32_t power = 1;
        while (power < size)
            power *= 2;
        return power;
    }
    uint32_t width;
    uint32_t height;
    size_t pitch;
    std::vector<uint8_t> texels;
};

// One picture the way the saver writes it: each row packed from the clip's
// rows (into `scratch` when the clip makes it) and converted straight into
// the texture.
void writeRows(const ph::YCbCrRows& picture, LockedTexture& texture, std::vector<uint32_t>& scratch)
{
    const uint32_t width = std::min(picture.width(), texture.width);
    const uint32_t height = std::min(picture.height(), texture.height);
    scratch.resize(picture.width());
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t* words = picture.row(row, scratch.data());
        if (!words)
            break;
        pr::convertYCbCrRowFast(words, width, texture.texels.data() + row * texture.pitch);
    }
}

// playOnePass on the saver's path: lendPictureAt, every picture written into
// `texture` while it is lent.
int playOnePassIntoTexture(wf::TheoraVideoClip& clip, LockedTexture& texture)
{
    std::vector<uint32_t> scratch;
    int handed = 1; // picture 0 is decoded but never handed out
    for (uint32_t index = 1;; ++index) {
        if (clip.lendPictureAt((index + 0.5f) / 25.0f, [&](const ph::YCbCrRows& picture, int32_t) {
                writeRows(picture, texture, scratch);
            }))
            ++handed;
        if (clip.isFinished() && index + 1 >= clip.duration() * 25.0f)
            break;
    }
    return handed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <movie.ogv> [ffmpeg | --ffmpeg-seconds=<real>,<cpu>]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::string ffmpeg = "ffmpeg";
    Times given;
    if (argc > 2) {
        const std::string option = argv[2];
        const std::string prefix = "--ffmpeg-seconds=";
        if (option.compare(0, prefix.size(), prefix) == 0) {
            given.real = std::atof(option.c_str() + prefix.size());
            const size_t comma = option.find(',');
            given.cpu = comma == std::string::npos ? 0 : std::atof(option.c_str() + comma + 1);
        } else {
            ffmpeg = option;
        }
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }

    // Runs of the clip and of ffmpeg in turn, so that other load on the
    // machine falls on both alike; the best of each.
    Times best, loopingBest, rowsBest, rowsLoopingBest, ffmpegBest = given, libraryBest;
    int pictures = 0;
    wf::FrameSize size;
    for (int run = 0; run < 5; ++run) {
        // The first pass of a new clip, from opening the file; then a second
        // pass of the same clip, as it loops.
        ph::Pointer<wf::TheoraVideoClip> clip;
        keepBest(best, rateOf([&] {
            clip = openClip(bytes);
            return clip->isOpen() ? playOnePass(*clip) : 0;
        }, pictures));
        if (pictures == 0) {
            std::fprintf(stderr, "no Theora stream in %s\n", path.c_str());
            return 1;
        }
        size = clip->frameSize();
        int looped = 0;
        keepBest(loopingBest, rateOf([&] { return playOnePass(*clip); }, looped));
        clip.reset();

        // The same two passes on the saver's path, into one texture.
        LockedTexture texture(size);
        int written = 0;
        keepBest(rowsBest, rateOf([&] {
            clip = openClip(bytes);
            return clip->isOpen() ? playOnePassIntoTexture(*clip, texture) : 0;
        }, written));
        keepBest(rowsLoopingBest, rateOf([&] { return playOnePassIntoTexture(*clip, texture); }, written));
        clip.reset();

        int decoded = 0;
        keepBest(libraryBest, rateOf([&] { return decodeOnly(bytes); }, decoded));
        if (given.real > 0)
            continue;
        const Times times = ffmpegTimes(ffmpeg, path);
        if (times.real > 0)
            ffmpegBest.real = std::max(ffmpegBest.real, pictures / times.real);
        if (times.cpu > 0)
            ffmpegBest.cpu = std::max(ffmpegBest.cpu, pictures / times.cpu);
    }
    if (given.real > 0) {
        ffmpegBest.real = pictures / given.real;
        ffmpegBest.cpu = given.cpu > 0 ? pictures / given.cpu : 0;
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("decode %dx%d, %d pictures (best of 5)    wall clock    CPU time\n", size.width, size.height, pictures);
    std::printf("  TheoraVideoClip           %8.1f /s   %8.1f /s   (first pass of a new clip)\n", best.real, best.cpu);
    std::printf("  TheoraVideoClip, looping  %8.1f /s   %8.1f /s   (a later pass: decoded again from the start)\n",
                loopingBest.real, loopingBest.cpu);
    std::printf("  rows into a texture       %8.1f /s   %8.1f /s   (first pass, the saver's path: lendPictureAt, "
                "each row converted into a locked-texture layout)\n", rowsBest.real, rowsBest.cpu);
    std::printf("  rows into a texture, loop %8.1f /s   %8.1f /s\n", rowsLoopingBest.real, rowsLoopingBest.cpu);
    std::printf("  ffmpeg -threads 1         %8.1f /s   %8.1f /s\n", ffmpegBest.real, ffmpegBest.cpu);
    std::printf("  libtheora alone           %8.1f /s   %8.1f /s   (packets decoded, nothing kept)\n",
                libraryBest.real, libraryBest.cpu);
    std::printf("  ratio clip/ffmpeg         %8.2f      %8.2f      (target >= 0.80)\n",
                ratio(best.real, ffmpegBest.real), ratio(best.cpu, ffmpegBest.cpu));
    std::printf("  ratio looping/ffmpeg      %8.2f      %8.2f\n", ratio(loopingBest.real, ffmpegBest.real),
                ratio(loopingBest.cpu, ffmpegBest.cpu));
    std::printf("  ratio libtheora/ffmpeg    %8.2f      %8.2f\n",
                ratio(libraryBest.real, ffmpegBest.real), ratio(libraryBest.cpu, ffmpegBest.cpu));
    // What the clip adds to the decoder's own work: keeping, packing and
    // reading the stream.
    std::printf("  ratio clip/libtheora      %8.2f      %8.2f      (target >= 0.90)\n",
                ratio(best.real, libraryBest.real), ratio(best.cpu, libraryBest.cpu));
    std::printf("  ratio looping/libtheora   %8.2f      %8.2f      (target >= 0.95)\n",
                ratio(loopingBest.real, libraryBest.real), ratio(loopingBest.cpu, libraryBest.cpu));
    std::printf("  ratio rows/libtheora      %8.2f      %8.2f      (decoding and writing into the texture)\n",
                ratio(rowsBest.real, libraryBest.real), ratio(rowsBest.cpu, libraryBest.cpu));
    std::printf("  ratio rows looping/libth. %8.2f      %8.2f\n", ratio(rowsLoopingBest.real, libraryBest.real),
                ratio(rowsLoopingBest.cpu, libraryBest.cpu));

    if (!heapMeasured()) {
        std::printf("memory: not measured by this build (no glibc heap figures)\n");
        return 0;
    }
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
