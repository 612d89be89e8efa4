#include "screensaver/engine/system/random.h"

namespace engine_random {
namespace {

uint32_t g_seed = 0;

uint32_t advance()
{
    g_seed = g_seed * 214013u + 2531011u;
    return g_seed;
}

} // namespace

void setSeed(uint32_t seed) { g_seed = seed; }

uint32_t seed() { return g_seed; }

int32_t nextInteger(int32_t min, int32_t max)
{
    const uint32_t next = advance();
    const uint32_t r = next ^ (next >> 15);
    if (max < min) {
        const int32_t lower = max;
        max = min;
        min = lower;
    }
    // Unsigned arithmetic throughout: the full int32 range has 2^32 values,
    // which wraps the count to 0 and then takes r whole.
    const uint32_t count = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u;
    const uint32_t offset = count == 0 ? r : r % count;
    return static_cast<int32_t>(static_cast<uint32_t>(min) + offset);
}

float nextReal(float min, float max)
{
    const uint32_t next = advance();
    const double fraction = static_cast<double>(next >> 16) * 1.5259021893143654e-05;
    return static_cast<float>(min + (max - min) * fraction);
}

} // namespace engine_random
