#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pr {

// One "Char" line of a font description: the glyph's rectangle in the font
// bitmap and the spacing around it, all in texels.
struct GlyphRecord {
    uint8_t code = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t spacingBefore = 0, spacingAfter = 0;
};

// What the parser reports, line by line, in file order.
class FontDescriptionReader {
public:
    virtual ~FontDescriptionReader() = default;
    // Whether a "Bitmap" line is still wanted (the font has no texture yet).
    virtual bool wantsBitmap() = 0;
    // Loads the glyph image; false stops the parsing.
    virtual bool loadBitmap(const std::string& path) = 0;
    virtual void defineGlyph(const GlyphRecord& glyph) = 0;
};

// Lines longer than this are ignored whole rather than split.
constexpr size_t kFontLineLimit = 255;

// Parses a "[QTMFONT]" description of `length` bytes (no terminator needed).
// False when the first line is not exactly "[QTMFONT]"; nothing is reported then.
bool parseFontDescription(const char* text, size_t length, const std::string& fontName,
                          FontDescriptionReader& reader);

// A "Char" line: the glyph it defines, or false when the code is above FF
// or a field is missing or malformed.
bool parseCharLine(const std::string& line, GlyphRecord& glyph);

// The value of a "Bitmap = name" line (up to the first blank), or false.
bool parseBitmapLine(const std::string& line, std::string& value);

// The bitmap's path: the font name with everything after its last backslash
// (or, without one, its last slash; or all of it) replaced by `bitmap`.
std::string bitmapPath(const std::string& fontName, const std::string& bitmap);

} // namespace pr
