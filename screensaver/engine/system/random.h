#pragma once

#include <cstdint>

// The engine's generator: one process-wide seed shared by every engine user,
// so a seed set by one component gives the same sequence to all of them.
namespace engine_random {

void setSeed(uint32_t seed);
uint32_t seed();

// Uniform in [min, max]. Arguments given the wrong way round are swapped, so
// the range never wraps into a division by zero.
int32_t nextInteger(int32_t min, int32_t max);

// min + (max - min) * fraction, the fraction running from 0 to just below 1.
float nextReal(float min, float max);

} // namespace engine_random
