// The longest timer tick the clip costs when the clock jumps: after a stall
// of five seconds, and after a jump back, both on a later pass (the first
// pass is decoded as it is read, ten packets a tick). The clip is played as
// the movie element plays it, one call a tick, 10 ms of clock a tick; each
// call is timed on the wall clock.
//
// Usage: clip_tick_bench <movie.ogv>
// run_benchmarks.sh makes the 1280x720 12-second movie it is meant for.
#include "screensaver/video/bench/bench_clock.h"
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const float kTick = 0.01f;

struct Ticks {
    double longestMs = 0;
    int calls = 0;
    int untilPicture = -1; // calls from the jump until a picture came
};

// One call of the clip at `time`, timed.
bool tick(wf::TheoraVideoClip& clip, float time, Ticks& ticks)
{
    const auto start = std::chrono::steady_clock::now();
    const bool picture = static_cast<bool>(clip.frameAt(time));
    ticks.longestMs = std::max(ticks.longestMs, secondsSince(start) * 1000.0);
    ++ticks.calls;
    if (picture && ticks.untilPicture < 0)
        ticks.untilPicture = ticks.calls;
    return picture;
}

// A clip that has read the whole movie once, with its clock `at` seconds
// into the next pass.
ph::Pointer<wf::TheoraVideoClip> playedTo(const std::vector<char>& bytes, float at, float& clock)
{
    ph::Pointer<BytesStream> stream(new BytesStream(bytes), ph::adopt);
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(stream.get()), ph::adopt);
    Ticks ignored;
    for (clock = 0; !clip->isFinished() && clock < 600; clock += kTick)
        tick(*clip, clock, ignored);
    for (clock = clip->duration(); clock < clip->duration() + at; clock += kTick)
        tick(*clip, clock, ignored);
    return clip;
}

// The jump (the clock moves by `jump` seconds in one tick), then a second of
// ticks.
Ticks afterJump(const std::vector<char>& bytes, float at, float jump)
{
    float clock = 0;
    ph::Pointer<wf::TheoraVideoClip> clip = playedTo(bytes, at, clock);
    Ticks ticks;
    clock += jump;
    for (int i = 0; i < 100; ++i, clock += kTick)
        tick(*clip, clock, ticks);
    return ticks;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: clip_tick_bench <movie.ogv>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        const char* what;
        float at;
        float jump;
    } cases[] = {
        {"steady play (no jump)", 1.0f, 0.0f},
        {"a 5-s stall", 1.0f, 5.0f},
        {"a jump back of 5 s", 7.0f, -5.0f},
    };
    std::printf("clip: %s\n", argv[1]);
    for (const auto& c : cases) {
        // The best of three runs: the figure of the clip, not of the machine's
        // other work.
        Ticks best;
        for (int run = 0; run < 3; ++run) {
            const Ticks ticks = afterJump(bytes, c.at, c.jump);
            if (run == 0 || ticks.longestMs < best.longestMs)
                best = ticks;
        }
        std::printf("%-24s longest tick %7.2f ms over %d ticks; first picture on tick %d\n", c.what, best.longestMs,
                    best.calls, best.untilPicture);
    }
    return 0;
}
