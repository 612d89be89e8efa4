/*
 * Checks the font description parser both line by line and over whole texts. A recording reader
 * stands in for the font: the parser asks it whether a bitmap is wanted, has it load one and hands
 * it each glyph, and the tests look at what was recorded. The last test runs the embedded system
 * font through the same parser and checks its cells against the size of its image.
 */
#include "screensaver/pr/font_description.h"
#include "screensaver/pr/system_font_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the parser reports; a bitmap loads unless its name says "missing".
struct RecordingReader : pr::FontDescriptionReader {
    // Stays true until a load succeeds, which is how a second Bitmap line comes to be passed over.
    bool wantsBitmap() override { return !hasTexture; }
    bool loadBitmap(const std::string& path) override
    {
        bitmaps.push_back(path);
        // The result is both remembered and returned: false tells the parser to stop, as the
        // missing bitmap test relies on.
        hasTexture = path.find("missing") == std::string::npos;
        return hasTexture;
    }
    void defineGlyph(const pr::GlyphRecord& glyph) override { glyphs.push_back(glyph); }

    bool hasTexture = false;
    std::vector<std::string> bitmaps;
    std::vector<pr::GlyphRecord> glyphs;
};

// The name matters only for its folder, which is put before bitmap names. Pass `accepted` to learn
// whether the first line was recognised.
RecordingReader parse(const std::string& text, const std::string& name = "fonts\\menu.fnt",
                      bool* accepted = nullptr)
{
    RecordingReader reader;
    bool ok = pr::parseFontDescription(text.data(), text.size(), name, reader);
    if (accepted)
        *accepted = ok;
    return reader;
}

// The code is an int, so that 0xE9 is compared as 233 and not as a negative char.
struct CharCase {
    const char* line;
    int code;
    int x, y, width, height, before, after;
};

class CharLineTest : public testing::TestWithParam<CharCase> {};

TEST_P(CharLineTest, ReadsTheCodeAndSixNumbers)
{
    const CharCase& c = GetParam();
    pr::GlyphRecord glyph;
    ASSERT_TRUE(pr::parseCharLine(c.line, glyph)) << c.line;
    EXPECT_EQ(glyph.code, c.code);
    EXPECT_EQ(glyph.x, c.x);
    EXPECT_EQ(glyph.y, c.y);
    EXPECT_EQ(glyph.width, c.width);
    EXPECT_EQ(glyph.height, c.height);
    EXPECT_EQ(glyph.spacingBefore, c.before);
    EXPECT_EQ(glyph.spacingAfter, c.after);
}

// Between them the cases cover a quoted space, the quote character itself, hexadecimal in either
// form, blanks around every separator, leading zeros, a byte above 0x7F and text after the last
// number, which is ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, CharLineTest,
    testing::Values(CharCase{"Char=\" \",1,1,10,32,-1,-1", ' ', 1, 1, 10, 32, -1, -1},
                    CharCase{"Char=\"\"\",23,1,14,32,-1,-1", '"', 23, 1, 14, 32, -1, -1},
                    CharCase{"Char=7F,5,6,7,8,0,2", 0x7F, 5, 6, 7, 8, 0, 2},
                    CharCase{"Char = ff , 291 , 265 , 16 , 32 , -1 , -1", 0xFF, 291, 265, 16, 32, -1, -1},
                    CharCase{"Char=000041,1,2,3,4,5,6", 'A', 1, 2, 3, 4, 5, 6},
                    CharCase{"Char=\"\xe9\",1,2,3,4,5,6 trailing words", 0xE9, 1, 2, 3, 4, 5, 6}));

// Hexadecimal 100 is 256, one past the limit. The 17-digit code does not fit in 64 bits, so it
// would slip through if the value were allowed to wrap before the range check.
TEST(CharLine, RefusesCodesAboveFFAndMissingOrMalformedFields)
{
    for (const char* line : {
             "Char=100,1,1,10,32,-1,-1",
             "Char=FFFFFFFFFFFFFFFF1,1,1,10,32,-1,-1",
             "Char=,1,1,10,32,-1,-1",
             "Char=\"A,1,1,10,32,-1,-1",
             "Char=\"A\",1,1,10,32,-1",
             "Char=\"A\",1,1,x,32,-1,-1",
             "Char=\"A\",1,1,10,32,-1,",
             "Char=\"A\",1,1,10,32,-1,99999999999",
             "Char=\"A\" 1,1,10,32,-1,-1",
             "Char",
             "char=\"A\",1,1,10,32,-1,-1",
         }) {
        pr::GlyphRecord glyph;
        // A marker value: finding 7 afterwards shows that a refused line did not touch the code.
        glyph.code = 7;
        EXPECT_FALSE(pr::parseCharLine(line, glyph)) << line;
        EXPECT_EQ(glyph.code, 7) << line;
    }
}

TEST(FontDescription, WrongFirstLineGivesNoGlyphs)
{
    // The first line has to match exactly: an empty text, a trailing blank, lower case and a blank
    // line ahead of it are all refused, even though a good Char line follows in three of them.
    for (const char* text : {"", "[QTMFONT] \nChar=41,1,1,1,1,0,0\n", "[qtmfont]\nChar=41,1,1,1,1,0,0\n",
                             "\n[QTMFONT]\nChar=41,1,1,1,1,0,0\n"}) {
        bool accepted = true;
        RecordingReader reader = parse(text, "x.fnt", &accepted);
        EXPECT_FALSE(accepted) << text;
        EXPECT_TRUE(reader.glyphs.empty()) << text;
    }
}

TEST(FontDescription, ReadsGlyphsAcrossLineEndingsAndSkipsOtherLines)
{
    bool accepted = false;
    // The refused code 100 costs only its own line, and the final line counts although no line
    // feed ends it.
    RecordingReader reader = parse("[QTMFONT]\r\n\r\n; comment\r\nChar=41,1,2,3,4,5,6\r\n"
                                   "Char=100,1,1,1,1,1,1\nChar=\"B\",7,8,9,10,11,12",
                                   "f.fnt", &accepted);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(reader.glyphs.size(), 2u);
    EXPECT_EQ(reader.glyphs[0].code, 'A');
    EXPECT_EQ(reader.glyphs[1].code, 'B');
    EXPECT_EQ(reader.glyphs[1].spacingAfter, 12);
}

TEST(FontDescription, StopsAtTheTerminatingZero)
{
    // The length is given because a plain literal would end at the zero: 10 + 20 characters, the
    // zero and 20 more make 51. The glyph after the zero has to go unread.
    std::string text("[QTMFONT]\nChar=41,1,1,1,1,0,0\n\0Char=42,1,1,1,1,0,0\n", 51);
    EXPECT_EQ(parse(text).glyphs.size(), 1u);
}

TEST(FontDescription, OverlongLinesAreIgnoredWhole)
{
    // The tail of a long line must not be read as a line of its own.
    std::string padding(300, ' ');
    // The first Char line is 19 + 300 = 319 characters long and the second 250 + 19 = 269, both
    // above the limit of 255. Only code 43, the letter C, is left.
    std::string text = "[QTMFONT]\nChar=41,1,1,1,1,0,0" + padding + "\n" + std::string(250, 'x') +
                       "Char=42,1,1,1,1,0,0\nChar=43,1,1,1,1,0,0\n";
    RecordingReader reader = parse(text);
    ASSERT_EQ(reader.glyphs.size(), 1u);
    EXPECT_EQ(reader.glyphs[0].code, 'C');

    // 255 characters still make a line.
    std::string longest = "Char=44,1,1,1,1,0,0";
    // Pads the 19 characters to exactly 255, the longest line that is still read.
    longest += std::string(255 - longest.size(), ' ');
    EXPECT_EQ(parse("[QTMFONT]\n" + longest + "\n").glyphs.size(), 1u);
}

TEST(FontDescription, BitmapIsTakenRelativeToTheDescription)
{
    // The folder comes from the description's name. other.png is never asked for, since the reader
    // has a texture by then.
    RecordingReader reader =
        parse("[QTMFONT]\nBitmap = menu.png\nBitmap = other.png\nChar=41,1,1,1,1,0,0\n", "data\\fonts\\menu.fnt");
    EXPECT_EQ(reader.bitmaps, std::vector<std::string>{"data\\fonts\\menu.png"});
    EXPECT_EQ(reader.glyphs.size(), 1u);
}

TEST(FontDescription, MissingBitmapStopsParsing)
{
    // Glyph 41 was reported before the load failed and stays; 42 comes after it and is never read.
    RecordingReader reader = parse("[QTMFONT]\nChar=41,1,1,1,1,0,0\nBitmap = missing.png\nChar=42,1,1,1,1,0,0\n");
    EXPECT_EQ(reader.glyphs.size(), 1u);
    EXPECT_EQ(reader.bitmaps.size(), 1u);

    // A Bitmap line without a name ends the parsing in the same way.
    RecordingReader unnamed = parse("[QTMFONT]\nBitmap =\nChar=42,1,1,1,1,0,0\n");
    EXPECT_TRUE(unnamed.glyphs.empty());
}

TEST(FontDescription, BitmapPathRules)
{
    struct Case {
        std::string font, bitmap, path;
    };
    std::string longFolder(300, 'd');
    // In the first case the folder ends at the backslash although a slash comes later, so a slash
    // counts only when there is no backslash. The 300-character folder has to come through uncut.
    for (const Case& c : std::vector<Case>{
             {"a\\b/c.fnt", "x.png", "a\\x.png"},
             {"a/b/c.fnt", "x.png", "a/b/x.png"},
             {"c.fnt", "x.png", "x.png"},
             {longFolder + "/c.fnt", "x.png", longFolder + "/x.png"}})
        EXPECT_EQ(pr::bitmapPath(c.font, c.bitmap), c.path);

    std::string value;
    // The value ends at the first blank, so a file name with a space in it is cut short.
    ASSERT_TRUE(pr::parseBitmapLine("Bitmap=font one.png", value));
    EXPECT_EQ(value, "font");
    EXPECT_FALSE(pr::parseBitmapLine("Bitmap font.png", value));
}

TEST(SystemFont, DescriptionHoldsEveryCodeFrom20ToFFInsideTheImage)
{
    RecordingReader reader;
    // The stated size includes the terminating zero, so the last byte is at size - 1.
    ASSERT_EQ(pr::kSystemFontDescription[pr::kSystemFontDescriptionSize - 1], '\0');
    ASSERT_TRUE(pr::parseFontDescription(pr::kSystemFontDescription, pr::kSystemFontDescriptionSize,
                                         "SystemFont", reader));
    EXPECT_TRUE(reader.bitmaps.empty());
    // 0x100 - 0x20 = 224. The codes are listed in ascending order without gaps, which lets the
    // loop work out each one from its index.
    ASSERT_EQ(reader.glyphs.size(), 224u);
    for (size_t i = 0; i < reader.glyphs.size(); ++i) {
        const pr::GlyphRecord& glyph = reader.glyphs[i];
        EXPECT_EQ(glyph.code, 0x20 + i);
        EXPECT_EQ(glyph.height, 32);
        EXPECT_EQ(glyph.spacingBefore, -1);
        EXPECT_EQ(glyph.spacingAfter, -1);
        EXPECT_GE(glyph.x, 0);
        EXPECT_LE(glyph.x + glyph.width, 512);
        EXPECT_LE(glyph.y + glyph.height, 512);
    }
    // The image is a PNG.
    ASSERT_GT(pr::kSystemFontImageSize, 8u);
    // Skips the first byte of the PNG signature; the three letters follow it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pr::kSystemFontImage) + 1, 3), "PNG");
}

} // namespace
