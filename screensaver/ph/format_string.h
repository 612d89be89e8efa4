#pragma once

#include <string>

// printf-style formatting for log messages. Results longer than 1023
// characters are cut there.
std::string formatString(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
