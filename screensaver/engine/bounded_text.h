#pragma once

#include <cstddef>
#include <cstring>

// Copies text into a fixed buffer. Answers false, leaving the buffer
// untouched, when the text and its terminator do not fit.
template <size_t N>
bool copyWhole(char (&buffer)[N], const char* text)
{
    const size_t length = std::strlen(text);
    if (length >= N)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

// Copies as much of the text as fits, always terminated.
template <size_t N>
void copyCut(char (&buffer)[N], const char* text)
{
    size_t length = std::strlen(text);
    if (length >= N)
        length = N - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}
