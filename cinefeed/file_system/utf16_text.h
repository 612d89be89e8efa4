#pragma once

#include <string>

namespace lks::file_system {

// Conversions between UTF-8 and wide strings of UTF-16 code units. Both are
// total: malformed input (a lone surrogate, a bad UTF-8 sequence) becomes
// U+FFFD instead of failing. A unit above 0xFFFF (a 32-bit wchar_t literal on
// the host) is taken as the code point it is.
std::string utf8FromUtf16(const std::wstring& text);
std::wstring utf16FromUtf8(const std::string& text);

}  // namespace lks::file_system
