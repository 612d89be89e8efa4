#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The test runs in the fixtures folder (see CMakeLists.txt).
inline std::vector<char> fixtureBytes(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// ffmpeg's decode of the same file: adler32 of every picture as yuv420p.
// One checksum per frame period from an ffmpeg framecrc file: each coded
// picture at its presentation time (third column, in frame periods), repeated
// until the next one; a movie's trailing repeats are not in the file.
inline std::vector<uint32_t> referenceChecksums(const std::string& name)
{
    std::vector<uint32_t> sums;
    std::ifstream file(name);
    std::string line;
    while (std::getline(file, line)) {
        const size_t hex = line.rfind("0x");
        const size_t secondComma = line.find(',', line.find(',') + 1);
        if (hex == std::string::npos || secondComma == std::string::npos)
            continue;
        const size_t frame = std::stoul(line.substr(secondComma + 1));
        while (!sums.empty() && sums.size() < frame)
            sums.push_back(sums.back());
        sums.push_back(static_cast<uint32_t>(std::stoul(line.substr(hex + 2), nullptr, 16)));
    }
    return sums;
}

// The picture back in yuv420p order (chroma from the top-left pixel of each
// 2x2 block), checksummed the way ffmpeg's framecrc does.
inline uint32_t yuv420Checksum(const ph::Data<unsigned int>& picture, int width, int height)
{
    std::vector<unsigned char> planar;
    for (int i = 0; i < width * height; ++i)
        planar.push_back(static_cast<unsigned char>(picture.elements[i] >> 16));
    for (int shift : {8, 0}) {
        for (int y = 0; y < height; y += 2) {
            for (int x = 0; x < width; x += 2)
                planar.push_back(static_cast<unsigned char>(picture.elements[y * width + x] >> shift));
        }
    }
    return static_cast<uint32_t>(adler32(0, planar.data(), static_cast<uInt>(planar.size())));
}

inline ph::Pointer<wf::TheoraVideoClip> openClip(std::vector<char> bytes)
{
    ph::Pointer<BytesStream> stream(new BytesStream(std::move(bytes)), ph::adopt);
    return ph::Pointer<wf::TheoraVideoClip>(new wf::TheoraVideoClip(stream.get()), ph::adopt);
}

inline ph::Pointer<wf::TheoraVideoClip> openFixture(const std::string& name)
{
    return openClip(fixtureBytes(name));
}
