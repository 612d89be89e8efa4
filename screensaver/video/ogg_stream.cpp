#include "screensaver/video/ogg_stream.h"

namespace wf {

OggStream::OggStream(int32_t serial) : serialNumber(serial)
{
    lastResult = ogg_stream_init(&state, serial);
}

OggStream::~OggStream()
{
    ogg_stream_clear(&state);
}

int OggStream::pageIn(ogg_page& page)
{
    return lastResult = ogg_stream_pagein(&state, &page);
}

int OggStream::packetOut(ogg_packet& packet)
{
    // -1 reports a gap in the stream; the packets after it are still good.
    do
        lastResult = ogg_stream_packetout(&state, &packet);
    while (lastResult < 0);
    return lastResult;
}

void OggStream::reset()
{
    lastResult = ogg_stream_reset(&state);
}

} // namespace wf
