/*
 * Makes the built-in font from data in memory and reads other fonts on request, keeping them in
 * one map.
 */
#include "screensaver/pr/resource_cache.h"

#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/pr/system_font_data.h"

ResourceCache::ResourceCache()
{
    pr::DX8Texture* texture = nullptr;
    // Without a renderer the font is still made, on a null texture.
    if (pr::DX8Renderer* renderer = pr::DX8Renderer::instance())
        texture = renderer->createTextureFromMemory(pr::kSystemFontImage, pr::kSystemFontImageSize, false);
    pr::Font* font = new pr::Font(texture, pr::kSystemFontDescription, pr::kSystemFontDescriptionSize,
                                  "SystemFont");
    fonts_["SystemFont"].adopt(font);
    // The font keeps its own reference.
    if (texture != nullptr)
        texture->release();
}

pr::Font* ResourceCache::fontNamed(const std::string& name)
{
    // Indexing adds an empty entry for a new name, filled just below.
    ph::Pointer<pr::Font>& font = fonts_[name];
    if (!font)
        font.adopt(new pr::Font(name));
    return font.get();
}
