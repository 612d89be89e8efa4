/*
 * Reads a font description line by line and reports what it finds to a reader as it goes. The main
 * loop cuts the bytes into lines, checks the header and sends each line by its prefix to the
 * bitmap or the glyph parser. Those two share small scanners that move one index forward through
 * the line and fail at the first mismatch. A malformed glyph line is skipped, while a failed
 * bitmap ends the parsing.
 */
#include "screensaver/pr/font_description.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace pr {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

void skipBlanks(const std::string& line, size_t& at)
{
    while (at < line.size() && isBlank(line[at]))
        ++at;
}

// On failure the index may already have passed some blanks; the callers give up on the line then.
bool expect(const std::string& line, size_t& at, char wanted)
{
    skipBlanks(line, at);
    if (at >= line.size() || line[at] != wanted)
        return false;
    ++at;
    return true;
}

// A decimal number with an optional sign, within 32 bits.
bool readNumber(const std::string& line, size_t& at, int32_t& value)
{
    skipBlanks(line, at);
    size_t start = at;
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+'))
        negative = line[at++] == '-';
    int64_t magnitude = 0;
    size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
        magnitude = magnitude * 10 + (line[at++] - '0');
        // The limit is one above INT32_MAX so that -2147483648 can be read; the signed check below
        // refuses +2147483648. Stopping here also keeps a long run of digits from overflowing the
        // 64-bit sum.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (at == digits) {
        at = start;
        return false;
    }
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX || signedValue < INT32_MIN)
        return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

// The character after "=": a quoted character, or hex digits.
bool readCode(const std::string& line, size_t& at, uint8_t& code)
{
    skipBlanks(line, at);
    if (at < line.size() && line[at] == '"') {
        // Exactly one character stands between the quotes, so a quoted comma or even a quoted
        // quote is a valid code.
        if (at + 2 >= line.size() || line[at + 2] != '"')
            return false;
        code = static_cast<uint8_t>(line[at + 1]);
        at += 3;
        return true;
    }
    // Letters are folded to lower case by setting bit 0x20: "4F" gives 4, then 4 * 16 + 15 = 79.
    uint32_t value = 0;
    size_t digits = at;
    while (at < line.size() && std::isxdigit(static_cast<unsigned char>(line[at]))) {
        char c = line[at++];
        // Saturate: any value beyond FF is refused, however many digits.
        if (value <= 0xFF)
            value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (at == digits || value > 0xFF)
        return false;
    code = static_cast<uint8_t>(value);
    return true;
}

bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

bool parseCharLine(const std::string& line, GlyphRecord& glyph)
{
    if (!startsWith(line, "Char"))
        return false;
    size_t at = 4;
    // Filled apart from the caller's record, which stays untouched when a later field fails.
    GlyphRecord parsed;
    if (!expect(line, at, '=') || !readCode(line, at, parsed.code))
        return false;
    // The order here is the order on the line: "Char=41,0,8,12,16,1,2" gives code 65 at (0, 8), 12
    // by 16, with spacing 1 before and 2 after. Text after the sixth number is not looked at.
    int32_t* fields[] = {&parsed.x, &parsed.y, &parsed.width, &parsed.height,
                         &parsed.spacingBefore, &parsed.spacingAfter};
    for (int32_t* field : fields)
        if (!expect(line, at, ',') || !readNumber(line, at, *field))
            return false;
    glyph = parsed;
    return true;
}

bool parseBitmapLine(const std::string& line, std::string& value)
{
    if (!startsWith(line, "Bitmap"))
        return false;
    size_t at = 6;
    if (!expect(line, at, '='))
        return false;
    // The value has no quoting, so a name with a space in it ends at the space.
    skipBlanks(line, at);
    size_t end = at;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    if (end == at)
        return false;
    value = line.substr(at, end - at);
    return true;
}

std::string bitmapPath(const std::string& fontName, const std::string& bitmap)
{
    // A backslash wins even over a later slash: "res\fonts/a.fnt" with "a.png" gives "res\a.png".
    size_t cut = fontName.rfind('\\');
    if (cut == std::string::npos)
        cut = fontName.rfind('/');
    if (cut == std::string::npos)
        return bitmap;
    return fontName.substr(0, cut + 1) + bitmap;
}

bool parseFontDescription(const char* text, size_t length, const std::string& fontName,
                          FontDescriptionReader& reader)
{
    size_t at = 0;
    bool first = true;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n' && text[end] != '\r' && text[end] != '\0')
            ++end;
        std::string line(text + at, end - at);
        // A zero byte ends the text like its end does.
        bool terminated = end < length && text[end] == '\0';
        at = end;
        // One run takes in CR LF pairs and blank lines alike, so after the header an empty line
        // can only come from a zero byte.
        while (at < length && (text[at] == '\n' || text[at] == '\r'))
            ++at;

        if (first) {
            // The match is exact: a trailing blank, or a line break before the header, fails it.
            if (line != "[QTMFONT]")
                return false;
            first = false;
        } else if (line.empty() || line.size() > kFontLineLimit) {
            // Overlong lines are not cut into pieces that could read as lines of their own.
        } else if (startsWith(line, "Bitmap") && reader.wantsBitmap()) {
            // Reached only while the reader still wants a bitmap; otherwise a "Bitmap" line
            // matches no branch and is passed over.
            std::string value;
            // A "Bitmap" line that names nothing leaves the font without a texture.
            if (!parseBitmapLine(line, value) || !reader.loadBitmap(bitmapPath(fontName, value)))
                return true;
        } else if (startsWith(line, "Char")) {
            GlyphRecord glyph;
            if (parseCharLine(line, glyph))
                reader.defineGlyph(glyph);
        }
        if (terminated)
            break;
    }
    // Still set when the text was empty, which therefore counts as a wrong format.
    return !first;
}

} // namespace pr
