#include "screensaver/ph/format_string.h"

#include <cstdarg>
#include <cstdio>

std::string formatString(const char* format, ...)
{
    if (!format)
        return std::string();
    // A buffer per call rather than one shared: same cut, no shared state.
    char buffer[1024];
    buffer[0] = '\0';
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // Some runtimes leave a cut result unterminated.
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer);
}
