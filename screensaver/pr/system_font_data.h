#pragma once

#include <cstdint>

namespace pr {

// The built-in font "SystemFont", embedded at build time from
// screensaver/pr/system_font/ (made by make_system_font.sh there).
extern const unsigned char kSystemFontImage[];   // PNG, 512 x 512 RGBA
extern const uint32_t kSystemFontImageSize;
extern const char kSystemFontDescription[];      // "[QTMFONT]" text with its terminating zero
extern const uint32_t kSystemFontDescriptionSize; // including the zero

} // namespace pr
