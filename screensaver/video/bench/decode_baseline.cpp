/*
 * Copies the whole file into libogg's sync buffer, then takes it apart in one loop: pages go to a
 * single stream, and that stream's packets go first to the header parser, then to the decoder,
 * whose new pictures are counted.
 */
#include "screensaver/video/bench/decode_baseline.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstring>

// A later pass of a clip sets up nothing, so its ratio to this can pass 1.
int decodeOnly(const std::vector<char>& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state stream;
    bool haveStream = false, inHeaders = true;
    int pictures = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            // Pages are passed over until one begins a stream; its serial number then decides
            // which later pages ogg_stream_pagein accepts.
            if (!ogg_page_bos(&page))
                continue;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0)
            continue; // another stream's page
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (inHeaders) {
                // Above 0 means a header was consumed. At 0 the packet already belongs to the
                // first picture, so it falls through to the decoder below instead of being lost.
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    continue;
                inHeaders = false;
                if (!setup)
                    break;
                decoder = th_decode_alloc(&info, setup);
            }
            // 0 means a new picture; a repeated frame (TH_DUPFRAME, from an empty packet) is not
            // counted.
            if (decoder && th_decode_packetin(decoder, &packet, nullptr) == 0)
                ++pictures;
        }
    }
    if (decoder)
        th_decode_free(decoder);
    if (setup)
        th_setup_free(setup);
    if (haveStream)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return pictures;
}
