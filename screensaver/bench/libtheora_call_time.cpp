#include "screensaver/bench/libtheora_call_time.h"

#include <theora/theoradec.h>
#include <windows.h>

namespace {

LONGLONG g_ticks = 0;

LONGLONG now()
{
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

} // namespace

// The linker's --wrap names: calls to each function reach __wrap_<name>, and
// __real_<name> is the function itself.
extern "C" {
int __real_th_decode_packetin(th_dec_ctx* decoder, const ogg_packet* packet, ogg_int64_t* granule);
int __real_th_decode_ycbcr_out(th_dec_ctx* decoder, th_ycbcr_buffer planes);

int __wrap_th_decode_packetin(th_dec_ctx* decoder, const ogg_packet* packet, ogg_int64_t* granule)
{
    const LONGLONG start = now();
    const int result = __real_th_decode_packetin(decoder, packet, granule);
    g_ticks += now() - start;
    return result;
}

int __wrap_th_decode_ycbcr_out(th_dec_ctx* decoder, th_ycbcr_buffer planes)
{
    const LONGLONG start = now();
    const int result = __real_th_decode_ycbcr_out(decoder, planes);
    g_ticks += now() - start;
    return result;
}
}

double LibtheoraCallTime::seconds()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(g_ticks) / frequency.QuadPart;
}
