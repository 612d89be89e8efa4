/*
 * Turns back buffers into log lines and occasional BMP files. record() counts and times a present,
 * samples a grid of pixels through pixelColour, may save the frame with saveBitmap, and sends one
 * line to writeLine. The counter methods reuse the time and count that record() stored, so they
 * belong after it at the same present. Times are kept as raw performance-counter ticks and become
 * milliseconds only when compared or printed.
 */
#include "testing/frame_probe/frame_record.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace frame_probe {

namespace {

// The back-buffer formats a Direct3D 8 device can have (D3DFORMAT values).
enum : unsigned { kA8R8G8B8 = 21, kX8R8G8B8 = 22, kR5G6B5 = 23, kX1R5G5B5 = 24, kA1R5G5B5 = 25 };

const unsigned kGrid = 5;

long long ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Repeats the top bits in the freed low bits, so full intensity stays full: 5-bit 31 gives 248 | 7
// = 255, and 16 gives 128 | 4 = 132. The second shift needs bits to be at least 4.
unsigned long widen(unsigned value, unsigned bits)
{
    return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

void putLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

bool pixelColour(const BackBuffer& frame, unsigned x, unsigned y, unsigned long& rgb)
{
    // The row offset is computed in signed 64-bit arithmetic, since pitch is signed and y is not.
    const unsigned char* row = frame.bits + static_cast<long long>(y) * frame.pitch;
    switch (frame.format) {
    case kA8R8G8B8:
    case kX8R8G8B8: {
        // Bytes lie in memory as blue, green, red; the fourth is ignored, so both 32-bit formats
        // read alike.
        const unsigned char* p = row + 4 * x;
        rgb = (static_cast<unsigned long>(p[2]) << 16) | (p[1] << 8) | p[0];
        return true;
    }
    case kR5G6B5:
    case kX1R5G5B5:
    case kA1R5G5B5: {
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        if (frame.format == kR5G6B5)
            rgb = (widen(v >> 11, 5) << 16) | (widen((v >> 5) & 63, 6) << 8) | widen(v & 31, 5);
        else
            rgb = (widen((v >> 10) & 31, 5) << 16) | (widen((v >> 5) & 31, 5) << 8) | widen(v & 31, 5);
        return true;
    }
    default:
        return false;
    }
}

FrameRecorder::FrameRecorder(Settings settings) : settings_(std::move(settings))
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Every time conversion divides by this, so it must not be zero.
    ticksPerSecond_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    if (!settings_.logPath.empty())
        log_ = std::fopen(settings_.logPath.c_str(), "ab");
}

FrameRecorder::~FrameRecorder()
{
    if (log_)
        std::fclose(log_);
}

void FrameRecorder::writeLine(const std::string& line)
{
    if (!log_)
        return;
    std::fputs(line.c_str(), log_);
    std::fputc('\n', log_);
    // Readers follow the log while the program runs, and it may be killed.
    std::fflush(log_);
}

void FrameRecorder::note(const std::string& text) { writeLine("# " + text); }

void FrameRecorder::record(const BackBuffer& frame)
{
    const long long now = ticks();
    // Unreadable frames count too, which keeps the numbering in step with the presents; the first
    // one sets time zero.
    if (presents_++ == 0)
        firstPresent_ = now;
    lastPresent_ = now;
    const long long ms = (now - firstPresent_) * 1000 / ticksPerSecond_;

    char head[160];
    std::snprintf(head, sizeof(head), "t=%lld present=%lu size=%ux%u format=%u grid=%ux%u samples=", ms, presents_,
                  frame.width, frame.height, frame.format, kGrid, kGrid);
    std::string line = head;
    unsigned long rgb = 0;
    // The null and size tests come first because pixelColour reads memory at once. This trial
    // pixel also settles whether the format is known, so later calls can ignore the result.
    const bool readable = frame.bits && frame.width > 0 && frame.height > 0 && pixelColour(frame, 0, 0, rgb);
    if (!readable) {
        line += "none";
        writeLine(line);
        return;
    }
    for (unsigned j = 0; j < kGrid; ++j) {
        for (unsigned i = 0; i < kGrid; ++i) {
            // Multiplying before dividing spreads the rounding: a width of 160 gives x = 0, 39,
            // 79, 119, 159.
            const unsigned x = (frame.width - 1) * i / (kGrid - 1);
            const unsigned y = (frame.height - 1) * j / (kGrid - 1);
            pixelColour(frame, x, y, rgb);
            char sample[8];
            std::snprintf(sample, sizeof(sample), "%06lx", rgb & 0xFFFFFF);
            if (i + j > 0)
                line += ',';
            line += sample;
        }
    }

    // The first frame is due at once, as lastSaved_ means nothing until a save succeeds.
    const bool due = framesSaved_ == 0 || (now - lastSaved_) * 1000 / ticksPerSecond_ >= settings_.frameIntervalMs;
    if (!settings_.framesDirectory.empty() && framesSaved_ < settings_.maxFrames && due) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%06lu.bmp", presents_);
        if (saveBitmap(frame, settings_.framesDirectory + "\\" + name)) {
            // Only a successful save uses up the limit and restarts the interval, so a failed one
            // is tried again at the next present.
            ++framesSaved_;
            lastSaved_ = now;
            line += " saved=";
            line += name;
        }
    }
    writeLine(line);
}

bool FrameRecorder::countersDue() const
{
    if (settings_.countersIntervalMs == 0 || presents_ == 0)
        return false;
    // A negative lastCounters_ means none noted yet, which makes the first check after a present
    // true.
    return lastCounters_ < 0 || (lastPresent_ - lastCounters_) * 1000 / ticksPerSecond_ >= settings_.countersIntervalMs;
}

void FrameRecorder::noteCounters(unsigned long long commit, long handles)
{
    lastCounters_ = lastPresent_;
    char line[160];
    std::snprintf(line, sizeof(line), "counters t=%lld presents=%lu commit=%llu handles=%ld",
                  (lastPresent_ - firstPresent_) * 1000 / ticksPerSecond_, presents_, commit, handles);
    note(line);
}

// 24-bit, bottom-up: the plainest BMP every reader takes.
bool FrameRecorder::saveBitmap(const BackBuffer& frame, const std::string& path) const
{
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    const uint32_t rowBytes = (frame.width * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * frame.height;
    std::vector<unsigned char> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, 54 + pixelBytes, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 54, 4);
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, frame.width, 4);
    putLittleEndian(out, frame.height, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 24, 2);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, pixelBytes, 4);
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    // A positive height in the header means the last row comes first; testing before decrementing
    // lets the unsigned y stop after row 0.
    for (unsigned y = frame.height; y-- > 0;) {
        const size_t start = out.size();
        for (unsigned x = 0; x < frame.width; ++x) {
            unsigned long rgb = 0;
            pixelColour(frame, x, y, rgb);
            out.push_back(static_cast<unsigned char>(rgb));
            out.push_back(static_cast<unsigned char>(rgb >> 8));
            out.push_back(static_cast<unsigned char>(rgb >> 16));
        }
        out.resize(start + rowBytes, 0);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing comes first so that it happens even after a short write, and buffered data can still
    // fail to reach the disk there.
    return std::fclose(file) == 0 && written;
}

} // namespace frame_probe
