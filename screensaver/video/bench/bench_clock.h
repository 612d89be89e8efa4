/*
 * Times benchmarks on the steady clock, which system time changes cannot move.
 */
#pragma once

#include <chrono>

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
