/*
 * Converts text through single code points: each loop decodes one from its input, replaces it if
 * malformed, and hands it to an append helper that encodes it. The helpers do no checking, so the
 * loops must filter surrogates and values past U+10FFFF first.
 */
#include "cinefeed/file_system/utf16_text.h"

namespace lks::file_system {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// U+1F3AC less 0x10000 is 0xF3AC; its upper bits 0x3C give D83C and its low ten bits 0x3AC give
// DFAC.
void appendUtf16(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

}  // namespace

std::string utf8FromUtf16(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const char32_t low = static_cast<char32_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        // The low half is used up; without this step it would come out again as a lone surrogate.
        ++i;
      }
    }
    // Valid pairs are already joined, so a surrogate left here stands alone.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    appendUtf8(out, c);
  }
  return out;
}

std::wstring utf16FromUtf8(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, c = lead & 0x07;
    } else {
      // Such a byte cannot start a sequence: 80 to BF are continuation bytes, C0 and C1 start only
      // overlong forms, and F5 upwards would pass U+10FFFF.
      out += static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    // Checked before the loop, so text[next] stays within the string.
    bool valid = next + extra <= text.size();
    for (int k = 0; valid && k < extra; ++k, ++next) {
      const auto unit = static_cast<unsigned char>(text[next]);
      if ((unit & 0xC0) != 0x80) valid = false;
      else c = (c << 6) | (unit & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the count of continuation bytes: E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused.
    if (!valid || c < smallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += static_cast<wchar_t>(kReplacement);
      // Only the lead byte is dropped, so a sound character after it survives: C3 followed by "a"
      // gives U+FFFD and "a".
      ++i;
      continue;
    }
    appendUtf16(out, c);
    i = next;
  }
  return out;
}

}  // namespace lks::file_system
