/*
 * Builds a font from a description text and draws or measures text with it. Both constructors end
 * in parse, where a nested reader turns the parser's reports into the texture, the glyph sprites
 * and their spacings. Drawing and measuring then copy those into plain tables and leave the
 * arithmetic to the layout functions. A sprite takes the texture held when its line is read, so
 * the bitmap must come before the glyphs that use it.
 */
#include "screensaver/pr/font.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/pr/font_description.h"

#include <cstdarg>
#include <cstdio>

namespace pr {

// Turns the parser's reports into the font's texture and glyphs.
class Font::DescriptionReader final : public FontDescriptionReader {
public:
    explicit DescriptionReader(Font& font) : font_(font) {}

    // A font that was given a texture keeps it, and the description's own bitmap is not loaded.
    bool wantsBitmap() override { return !font_.texture_; }

    bool loadBitmap(const std::string& path) override
    {
        DX8Renderer* renderer = DX8Renderer::instance();
        // False ends the parsing, so the font gets no glyphs from the lines that follow.
        if (renderer == nullptr)
            return false;
        // The factory returns an owned reference; adopt takes it over, so there is no release
        // here.
        font_.texture_.adopt(renderer->createTextureFromFile(path, false));
        return static_cast<bool>(font_.texture_);
    }

    void defineGlyph(const GlyphRecord& record) override
    {
        // When a code is defined twice the later sprite replaces the earlier one, but height_
        // stays at the tallest height seen, even if that glyph is gone.
        Sprite*& glyph = font_.glyphs_[record.code];
        if (glyph != nullptr)
            glyph->release();
        glyph = new Sprite(font_.texture_.get(), float(record.x), float(record.y),
                           float(record.width), float(record.height));
        font_.spacingBefore_[record.code] = float(record.spacingBefore);
        font_.spacingAfter_[record.code] = float(record.spacingAfter);
        if (float(record.height) > font_.height_)
            font_.height_ = float(record.height);
    }

private:
    Font& font_;
};

Font::Font(const std::string& fileName) : engine_(QTM::create())
{
    uint32_t size = 0;
    void* text = engine_->Resource_Read(fileName.c_str(), &size);
    if (text == nullptr)
        return;
    parse(static_cast<const char*>(text), size, fileName);
    // The parser copies each line and the sprites keep only numbers, so nothing points into the
    // text any more.
    engine_->Resource_Release(text);
}

Font::Font(Texture* texture, const char* description, size_t length, const std::string& name)
    : texture_(texture), engine_(QTM::create())
{
    parse(description, length, name);
}

Font::~Font()
{
    for (Sprite*& glyph : glyphs_) {
        if (glyph != nullptr)
            glyph->release();
        glyph = nullptr;
    }
    engine_->Release();
}

void Font::parse(const char* text, size_t length, const std::string& name)
{
    DescriptionReader reader(*this);
    if (!parseFontDescription(text, length, name, reader))
        engine_->System_WriteLog("Font %s has incorrect format.", name.c_str());
}

GlyphTable Font::metrics() const
{
    GlyphTable table;
    for (int code = 0; code < 256; ++code) {
        if (glyphs_[code] == nullptr)
            continue;
        table[code].present = true;
        table[code].width = glyphs_[code]->width();
        table[code].spacingBefore = spacingBefore_[code];
        table[code].spacingAfter = spacingAfter_[code];
    }
    return table;
}

TextStyle Font::style() const
{
    TextStyle style;
    style.height = height_;
    style.scale = scale;
    style.proportion = proportion;
    style.tracking = tracking;
    style.lineSpacing = lineSpacing;
    return style;
}

bool Font::render(float x, float y, int align, const char* text)
{
    if (text == nullptr)
        return false;
    // Layout places only codes whose glyph is present, so the sprite pointer is not null here.
    // Layout takes no account of rotation: each glyph turns about its own hot spot while the pen
    // still moves horizontally.
    for (const PlacedGlyph& placed : layoutText(metrics(), style(), x, y, align, text))
        glyphs_[placed.code]->renderAt(placed.x, placed.y, rotation, scale * proportion, scale);
    return false;
}

bool Font::printText(float x, float y, int align, const char* format, ...)
{
    if (format == nullptr)
        return false;
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to 1023 characters and the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return render(x, y, align, buffer);
}

float Font::textWidth(const char* text) const
{
    // The qualifier selects the free function; unqualified, the name would find this method.
    return text == nullptr ? 0 : pr::textWidth(metrics(), style(), text);
}

void Font::setColour(uint32_t argb)
{
    colour_ = argb;
    for (Sprite* glyph : glyphs_)
        if (glyph != nullptr)
            glyph->setColour(argb);
}

} // namespace pr
