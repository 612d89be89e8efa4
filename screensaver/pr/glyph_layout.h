#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pr {

// Metrics of the glyph of one character code, in texels.
struct GlyphMetrics {
    bool present = false;
    float width = 0;
    float spacingBefore = 0;
    float spacingAfter = 0;
};

using GlyphTable = std::array<GlyphMetrics, 256>;

// How a font sets text: its tallest glyph, the scale factors, the extra
// advance after every glyph and the line spacing factor.
struct TextStyle {
    float height = 0;
    float scale = 1.0f;
    float proportion = 1.0f;
    float tracking = 0;
    float lineSpacing = 1.0f;
};

// Alignment (the low two bits of `align`): 0 and 3 left, 1 right, 2 centre.
enum TextAlign { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

// The code whose glyph stands for `code`: itself, else "?", else -1 (nothing).
int glyphFor(const GlyphTable& glyphs, uint8_t code);

// Width of `text` up to its end or its first line feed.
float textWidth(const GlyphTable& glyphs, const TextStyle& style, const char* text);

// One glyph to draw: the code whose glyph it is and its top-left corner.
struct PlacedGlyph {
    int code;
    float x, y;
};

// Where every glyph of `text` goes when it is drawn at (x, y).
std::vector<PlacedGlyph> layoutText(const GlyphTable& glyphs, const TextStyle& style, float x,
                                    float y, int align, const char* text);

} // namespace pr
