/*
 * Checks text measuring and glyph placement on small hand-made tables, with no device or texture.
 * A glyph advances the pen by its width plus the spacing on both sides, and the same advance
 * decides line widths, aligned starts and the distance between glyphs. The last test fills a table
 * from the system font's description to tie these sums to real metrics.
 */
#include "screensaver/pr/font_description.h"
#include "screensaver/pr/glyph_layout.h"
#include "screensaver/pr/system_font_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The one spacing is used before and after each glyph, so with the default of -1 a width of 10
// advances by 8. The cast keeps codes above 0x7F from becoming negative indexes.
pr::GlyphTable table(std::initializer_list<std::pair<char, float>> widths, float spacing = -1)
{
    pr::GlyphTable glyphs;
    for (auto [code, width] : widths)
        glyphs[static_cast<uint8_t>(code)] = {true, width, spacing, spacing};
    return glyphs;
}

pr::TextStyle style(float height = 32)
{
    pr::TextStyle s;
    s.height = height;
    return s;
}

TEST(TextWidth, AddsSpacingAndWidthOfEachGlyphUpToTheLineFeed)
{
    pr::GlyphTable glyphs = table({{'A', 10}, {'B', 12}});
    // 10 - 2 plus 12 - 2 makes 18. Whatever follows the line feed adds nothing.
    EXPECT_FLOAT_EQ(pr::textWidth(glyphs, style(), "AB"), 18);
    EXPECT_FLOAT_EQ(pr::textWidth(glyphs, style(), "AB\nAAAA"), 18);
    EXPECT_FLOAT_EQ(pr::textWidth(glyphs, style(), ""), 0);

    pr::TextStyle scaled = style();
    scaled.scale = 2;
    scaled.proportion = 0.5f;
    scaled.tracking = 1;
    // Tracking is added to each glyph before scaling: (8 + 1) + (10 + 1) = 20, then times 2 and
    // times 0.5.
    EXPECT_FLOAT_EQ(pr::textWidth(glyphs, scaled, "AB"), 20);
}

TEST(TextWidth, MissingCodesCountAsQuestionMarkOrNothing)
{
    pr::GlyphTable withQuestion = table({{'A', 10}, {'?', 7}});
    // Code 1 is not in the table, so it takes the question mark's advance of 7 - 2 = 5. Without a
    // question mark it adds nothing.
    EXPECT_FLOAT_EQ(pr::textWidth(withQuestion, style(), "A\x01"), 8 + 5);
    pr::GlyphTable without = table({{'A', 10}});
    EXPECT_FLOAT_EQ(pr::textWidth(without, style(), "A\x01Z"), 8);
}

TEST(Layout, PlacesGlyphsWithTheirSpacingForEachAlignment)
{
    pr::GlyphTable glyphs = table({{'A', 10}, {'B', 13}});  // "AB" is 19 wide
    struct Case {
        int align;
        float firstX;
    };
    // The trailing -1 is the spacing before A. Align 1 ends the line at x and 2 centres it, with
    // half of 19 cut from 9.5 to 9. Align 3 acts like 0, and 5 like 1.
    for (Case c : {Case{0, 99}, Case{3, 99}, Case{1, 100 - 19 - 1}, Case{2, 100 - 9 - 1}, Case{4 + 1, 80}}) {
        std::vector<pr::PlacedGlyph> placed = pr::layoutText(glyphs, style(), 100, 50, c.align, "AB");
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(placed[0].code, 'A');
        EXPECT_FLOAT_EQ(placed[0].x, c.firstX) << "align " << c.align;
        EXPECT_FLOAT_EQ(placed[1].x, c.firstX + 8) << "align " << c.align;
        EXPECT_FLOAT_EQ(placed[1].y, 50);
    }
}

TEST(Layout, CentreRoundsHalfTheWidthTowardZero)
{
    pr::GlyphTable glyphs = table({{'A', 10}}, 0);
    // Half of 10 is 5; half of a width of -3 (negative spacing) is -1.5, cut to -1.
    EXPECT_FLOAT_EQ(pr::layoutText(glyphs, style(), 50, 0, 2, "A")[0].x, 45);
    // The width is 1 - 2 - 2 = -3. Taking away -1 moves the start to 51, and the spacing of -2
    // before the glyph brings it to 49; rounding down would give 50.
    pr::GlyphTable narrow = table({{'A', 1}}, -2);
    EXPECT_FLOAT_EQ(pr::textWidth(narrow, style(), "A"), -3);
    EXPECT_FLOAT_EQ(pr::layoutText(narrow, style(), 50, 0, 2, "A")[0].x, 51 - 2);
}

TEST(Layout, LineFeedMovesDownAndRestartsAtTheNextLinesAlignedStart)
{
    pr::GlyphTable glyphs = table({{'A', 10}, {'B', 12}});
    pr::TextStyle s = style(15);
    s.lineSpacing = 1.5f;  // 22.5 cut to 22
    // Each line is aligned by its own width, 8 and then 18. The second sits at 10 + 22 = 32, since
    // the line step is cut to a whole number.
    std::vector<pr::PlacedGlyph> placed = pr::layoutText(glyphs, s, 100, 10, 1, "A\nAB");
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_FLOAT_EQ(placed[0].x, 100 - 8 - 1);
    EXPECT_FLOAT_EQ(placed[0].y, 10);
    EXPECT_FLOAT_EQ(placed[1].x, 100 - 18 - 1);
    EXPECT_FLOAT_EQ(placed[1].y, 32);
}

TEST(Layout, MissingGlyphDrawsQuestionMarkAndAdvancesByIt)
{
    pr::GlyphTable glyphs = table({{'A', 10}, {'?', 6}});
    std::vector<pr::PlacedGlyph> placed = pr::layoutText(glyphs, style(), 0, 0, 0, "\x01" "A");
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].code, '?');
    // The question mark advances by 6 - 2 = 4, then A's own spacing moves it back by 1. Without a
    // question mark nothing is placed for the code and A starts the line.
    EXPECT_FLOAT_EQ(placed[1].x, -1 + 4);

    pr::GlyphTable noQuestion = table({{'A', 10}});
    placed = pr::layoutText(noQuestion, style(), 0, 0, 0, "\x01" "A");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].x, -1);
}

// The built-in font's widths come from its own description.
TEST(SystemFontLayout, WidthOfABFollowsItsDescription)
{
    struct Reader : pr::FontDescriptionReader {
        // Only metrics are needed here, so the reader never asks for a bitmap.
        bool wantsBitmap() override { return false; }
        bool loadBitmap(const std::string&) override { return false; }
        void defineGlyph(const pr::GlyphRecord& g) override
        {
            glyphs[g.code] = {true, float(g.width), float(g.spacingBefore), float(g.spacingAfter)};
        }
        pr::GlyphTable glyphs;
    } reader;
    ASSERT_TRUE(pr::parseFontDescription(pr::kSystemFontDescription, pr::kSystemFontDescriptionSize,
                                         "SystemFont", reader));
    const pr::GlyphMetrics& a = reader.glyphs['A'];
    const pr::GlyphMetrics& b = reader.glyphs['B'];
    EXPECT_FLOAT_EQ(pr::textWidth(reader.glyphs, style(), "AB"),
                    a.spacingBefore + a.width + a.spacingAfter + b.spacingBefore + b.width + b.spacingAfter);
    EXPECT_FLOAT_EQ(pr::textWidth(reader.glyphs, style(), "AB"), 32);  // 18-texel cells, -1 either side
}

} // namespace
