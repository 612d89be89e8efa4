#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"
#include "screensaver/pr/glyph_layout.h"
#include "screensaver/pr/sprite.h"
#include "screensaver/pr/texture.h"

#include <array>
#include <string>

class QTM;

namespace pr {

// A bitmap font: up to 256 glyph sprites cut from one texture, described by
// a "[QTMFONT]" text, drawn as lines of text through the engine.
class Font : public ph::RefCounter {
public:
    // Reads the description through the engine's resources; a file that
    // cannot be read leaves the font empty.
    explicit Font(const std::string& fileName);
    // A font on a given texture and description text of `length` bytes.
    Font(Texture* texture, const char* description, size_t length, const std::string& name);
    ~Font() override;

    // Draws `text` at (x, y); align & 3: 0 left, 1 right, 2 centre. False always.
    bool render(float x, float y, int align, const char* text);
    bool printText(float x, float y, int align, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
        ;
    // Width of the text up to its end or first line feed.
    float textWidth(const char* text) const;
    void setColour(uint32_t argb);

    Sprite* glyph(uint8_t code) const { return glyphs_[code]; }
    float spacingBefore(uint8_t code) const { return spacingBefore_[code]; }
    float spacingAfter(uint8_t code) const { return spacingAfter_[code]; }
    float height() const { return height_; }
    Texture* texture() const { return texture_.get(); }
    uint32_t colour() const { return colour_; }

    float scale = 1.0f;
    float proportion = 1.0f;
    float rotation = 0;
    float tracking = 0;
    float lineSpacing = 1.0f;

private:
    class DescriptionReader;

    void parse(const char* text, size_t length, const std::string& name);
    GlyphTable metrics() const;
    TextStyle style() const;

    ph::Pointer<Texture> texture_;
    std::array<Sprite*, 256> glyphs_ = {};
    std::array<float, 256> spacingBefore_ = {};
    std::array<float, 256> spacingAfter_ = {};
    float height_ = 0;
    uint32_t colour_ = 0xFFFFFFFF;
    float z_ = 0.5f;
    int32_t blendMode_ = 2;
    QTM* engine_ = nullptr;
};

} // namespace pr
