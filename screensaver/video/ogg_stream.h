#pragma once

#include "screensaver/ph/ref_counter.h"

#include <ogg/ogg.h>

#include <cstdint>

namespace wf {

// One logical stream of an Ogg file.
class OggStream : public ph::RefCounter {
public:
    explicit OggStream(int32_t serial);
    ~OggStream() override;

    int pageIn(ogg_page& page);
    // 1 with a packet, 0 when the stream needs another page.
    int packetOut(ogg_packet& packet);
    void reset();

    int32_t serialNumber;
    int32_t lastResult = 0;
    ogg_stream_state state;
    bool isVideo = false;
};

} // namespace wf
