#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <ogg/ogg.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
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

// The packets of a file's first logical stream that libogg delivers whole,
// headers included, and the size of the file's first page.
struct Demuxed {
    std::vector<std::vector<unsigned char>> packets;
    int serial = 0;
    size_t firstPageBytes = 0;
};

inline Demuxed demuxFirstStream(const std::vector<char>& bytes)
{
    Demuxed result;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    if (!bytes.empty()) {
        std::memcpy(ogg_sync_buffer(&sync, static_cast<long>(bytes.size())), bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    }
    ogg_stream_state stream;
    bool started = false;
    ogg_page page;
    int found;
    while ((found = ogg_sync_pageout(&sync, &page)) != 0) {
        if (found < 0)
            continue;
        if (!started) {
            result.serial = ogg_page_serialno(&page);
            result.firstPageBytes = static_cast<size_t>(page.header_len + page.body_len);
            ogg_stream_init(&stream, result.serial);
            started = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0)
            continue;
        ogg_packet packet;
        while ((found = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (found > 0)
                result.packets.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    }
    if (started)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return result;
}
