// What the frame probe writes for each present: one line in its log and,
// now and then, the whole frame as a BMP file.
//
// Log lines (one per present, in order):
//   t=<ms since the first present> present=<count, from 1> size=<w>x<h>
//   format=<D3DFORMAT> grid=5x5 samples=<RRGGBB>,... [saved=<file name>]
// The 25 samples are row by row, top to bottom, at 0, 1/4, 1/2, 3/4 and the
// last pixel of each axis: corners, edge middles and the centre. A back buffer
// that could not be read has "samples=none" instead. Other events are lines
// beginning with "# " (the SDK version the program passed to
// Direct3DCreate8 as "Direct3DCreate8 sdk=<number>", the system library
// forwarded to, device creation and reset with their sizes and results). When asked, the process's counters
// are noted every so often, at a present:
//   # counters t=<ms, as above> presents=<count so far> commit=<bytes>
//     handles=<count>
// (process_counters.h says what the two figures are.)
#pragma once

#include <cstdio>
#include <string>

namespace frame_probe {

// A locked back buffer; bits is null when it could not be locked.
struct BackBuffer {
    unsigned width = 0;
    unsigned height = 0;
    unsigned format = 0;
    const unsigned char* bits = nullptr;
    int pitch = 0;
};

class FrameRecorder {
public:
    struct Settings {
        std::string logPath;
        std::string framesDirectory;
        unsigned frameIntervalMs = 1000;
        unsigned maxFrames = 200;
        unsigned countersIntervalMs = 0; // 0: no counters noted
    };

    explicit FrameRecorder(Settings settings);
    ~FrameRecorder();

    void record(const BackBuffer& frame);
    void note(const std::string& text);
    // Whether the counters are due at this present (after record()).
    bool countersDue() const;
    void noteCounters(unsigned long long commit, long handles);

private:
    bool saveBitmap(const BackBuffer& frame, const std::string& path) const;
    void writeLine(const std::string& line);

    Settings settings_;
    std::FILE* log_ = nullptr;
    unsigned long presents_ = 0;
    unsigned framesSaved_ = 0;
    long long firstPresent_ = 0;
    long long lastSaved_ = 0;
    long long lastPresent_ = 0;
    long long lastCounters_ = -1;
    long long ticksPerSecond_ = 1;
};

// (r, g, b) of the pixel at (x, y) as 0xRRGGBB; false for formats it cannot read.
bool pixelColour(const BackBuffer& frame, unsigned x, unsigned y, unsigned long& rgb);

} // namespace frame_probe
