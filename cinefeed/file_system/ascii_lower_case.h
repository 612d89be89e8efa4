#pragma once

#include <string>

namespace lks::file_system {

// Pack names compare case-insensitively for A-Z only, as the classic locale
// does; every other code unit, accented letters included, is left alone.
inline std::wstring asciiLowerCase(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

}  // namespace lks::file_system
