// Arbitrary bytes as a font description file named "fonts\fuzz.fnt", parsed
// to the end; the reader loads the first bitmap it is asked for when its path
// is shorter than 400 characters and takes every glyph. Only the sanitizers
// check the run.
#include "screensaver/pr/font_description.h"

#include <cstddef>
#include <cstdint>

namespace {

// Accepts the first bitmap with a short enough path; notes each glyph code.
struct Reader : pr::FontDescriptionReader {
    bool wantsBitmap() override { return !loaded; }
    bool loadBitmap(const std::string& path) override { return loaded = path.size() < 400; }
    void defineGlyph(const pr::GlyphRecord& glyph) override { codes[glyph.code] = 1; }
    bool loaded = false;
    uint8_t codes[256] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader;
    pr::parseFontDescription(reinterpret_cast<const char*>(data), size, "fonts\\fuzz.fnt", reader);
    return 0;
}
