/*
 * Hands the engine's random operations to the shared generator; a seed of 0 is replaced by the
 * current time, and rand is seeded alongside.
 */
#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/system/random.h"

#include <mmsystem.h>

#include <cstdlib>

void QTM_Impl::Random_SetSeed(uint32_t seed)
{
    if (seed == 0)
        seed = timeGetTime();
    engine_random::setSeed(seed);
    std::srand(seed);
}

int32_t QTM_Impl::Random_Integer(int32_t min, int32_t max)
{
    return engine_random::nextInteger(min, max);
}

float QTM_Impl::Random_Real(float min, float max)
{
    return engine_random::nextReal(min, max);
}
