/*
 * Computes glyph positions and line widths from plain tables, without touching the engine. Layout
 * asks for a starting pen position at each line, and right or centred lines get it by measuring
 * their text first. Measuring and placing both choose glyphs through glyphFor, so they agree on
 * substitutes and skipped codes.
 */
#include "screensaver/pr/glyph_layout.h"

namespace pr {
namespace {

// The pen's start for the line that begins at `line`.
float lineStart(const GlyphTable& glyphs, const TextStyle& style, float x, int align,
                const char* line)
{
    switch (align & 3) {
    case AlignRight:
        return x - textWidth(glyphs, style, line);
    case AlignCentre:
        // Truncation toward zero, as the integer conversion does.
        return x - static_cast<float>(static_cast<int32_t>(textWidth(glyphs, style, line) / 2));
    default:
        return x;
    }
}

} // namespace

int glyphFor(const GlyphTable& glyphs, uint8_t code)
{
    if (glyphs[code].present)
        return code;
    if (glyphs['?'].present)
        return '?';
    return -1;
}

float textWidth(const GlyphTable& glyphs, const TextStyle& style, const char* text)
{
    float width = 0;
    for (const char* c = text; *c != '\0' && *c != '\n'; ++c) {
        int code = glyphFor(glyphs, static_cast<uint8_t>(*c));
        if (code < 0)
            continue;
        const GlyphMetrics& glyph = glyphs[code];
        // Width 10, spacing 1 and 2 and tracking 1 add 14. Tracking also counts after the last
        // glyph.
        width += style.tracking + glyph.spacingBefore + glyph.width + glyph.spacingAfter;
    }
    return width * style.scale * style.proportion;
}

std::vector<PlacedGlyph> layoutText(const GlyphTable& glyphs, const TextStyle& style, float x,
                                    float y, int align, const char* text)
{
    std::vector<PlacedGlyph> placed;
    float pen = lineStart(glyphs, style, x, align, text);
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            // The line step is cut to a whole number: height 15 at scale 1.5 and spacing 1 gives
            // 22, not 22.5.
            y += static_cast<float>(static_cast<int32_t>(style.scale * style.height * style.lineSpacing));
            pen = lineStart(glyphs, style, x, align, c + 1);
            continue;
        }
        int code = glyphFor(glyphs, static_cast<uint8_t>(*c));
        if (code < 0)
            continue;
        const GlyphMetrics& glyph = glyphs[code];
        // The pen moves on from gx, which already includes the spacing before the glyph, so that
        // spacing is not added again below.
        float gx = pen + style.proportion * style.scale * glyph.spacingBefore;
        placed.push_back({code, gx, y});
        pen = (glyph.spacingAfter + glyph.width + style.tracking) * style.scale * style.proportion + gx;
    }
    return placed;
}

} // namespace pr
