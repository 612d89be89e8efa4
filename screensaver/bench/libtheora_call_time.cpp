#include "screensaver/bench/libtheora_call_time.h"

#include "screensaver/bench/thread_cpu_clock.h"

#include <theora/theoradec.h>

namespace {

double g_seconds = 0;

} // namespace

// The linker's --wrap names: calls to each function reach __wrap_<name>, and
// __real_<name> is the function itself.
extern "C" {
int __real_th_decode_packetin(th_dec_ctx* decoder, const ogg_packet* packet, ogg_int64_t* granule);
int __real_th_decode_ycbcr_out(th_dec_ctx* decoder, th_ycbcr_buffer planes);

int __wrap_th_decode_packetin(th_dec_ctx* decoder, const ogg_packet* packet, ogg_int64_t* granule)
{
    const double start = threadCpuSeconds();
    const int result = __real_th_decode_packetin(decoder, packet, granule);
    g_seconds += threadCpuSeconds() - start;
    return result;
}

int __wrap_th_decode_ycbcr_out(th_dec_ctx* decoder, th_ycbcr_buffer planes)
{
    const double start = threadCpuSeconds();
    const int result = __real_th_decode_ycbcr_out(decoder, planes);
    g_seconds += threadCpuSeconds() - start;
    return result;
}
}

double LibtheoraCallTime::seconds()
{
    return g_seconds;
}
