/*
 * Exercises sprites, animations, fonts and the frame counter through the RendererTest fixture,
 * which supplies the renderer, an engine reference and a temporary folder. Textures come from the
 * renderer's factories, sprites and fonts cut quads out of them, and the tests read the quads'
 * coordinates and colours, the hit results and the text widths rather than drawn pixels. Owned
 * objects are released in reverse order of declaration, so a sprite goes before the texture
 * declared above it.
 */
#include "screensaver/engine/qtm_states.h"
#include "screensaver/pr/animation.h"
#include "screensaver/pr/font.h"
#include "screensaver/pr/render_context.h"
#include "screensaver/pr/resource_cache.h"
#include "screensaver/pr/sprite.h"
#include "screensaver/pr/system_font_data.h"
#include "screensaver/pr/tests/renderer/renderer_fixture.h"

#include <cstring>

namespace {

using SpriteTest = RendererTest;
using FontTest = RendererTest;

void expectCoordinates(const EngineQuad& quad, float left, float top, float right, float bottom)
{
    const float expected[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.v[i].tx, expected[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(quad.v[i].ty, expected[i][1]) << "corner " << i;
    }
}

TEST_F(SpriteTest, MovieAnimationShowsExactlyThePictureOfItsSurface)
{
    // Rounding fixes the surface at 512 x 256 whatever the test device does, so the expected edges
    // are 320 / 512 = 0.625 and 240 / 256 = 0.9375.
    remakeRenderer(roundingDevice());
    Owned<pr::DX8Texture> texture(renderer->createVideoTexture(320, 240));
    ASSERT_NE(texture.get(), nullptr);
    ASSERT_EQ(texture->surfaceWidth(), 512);
    Owned<pr::Animation> movie(new pr::Animation(texture.get(), 0, 0, 0, 320, 240));
    // One reference is the test's, the other the animation's.
    EXPECT_EQ(texture->refCount(), 2);
    EXPECT_EQ(movie->frame(), 0);
    EXPECT_FLOAT_EQ(movie->hotSpotX(), 160);
    EXPECT_FLOAT_EQ(movie->hotSpotY(), 120);
    expectCoordinates(movie->quad(), 0, 0, 0.625f, 0.9375f);
    EXPECT_EQ(movie->quad().texture, reinterpret_cast<QTM_Texture>(texture->texture()));
    EXPECT_EQ(movie->quad().blend, 2);
    for (const EngineVertex& v : movie->quad().v) {
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    }
    // The movie's animation never leaves its one frame.
    movie->play();
    movie->update(100);
    EXPECT_EQ(movie->frame(), 0);
}

TEST_F(SpriteTest, AnimationFramesRunAlongTheImageRows)
{
    Owned<pr::DX8Texture> texture(renderer->createTexture(128, 64));
    ASSERT_NE(texture.get(), nullptr);
    ASSERT_EQ(texture->surfaceWidth(), 128);
    Owned<pr::Animation> walk(new pr::Animation(texture.get(), 10, 0, 0, 32, 32));
    walk->setFrameCount(8);
    walk->setFrame(5);  // four per row: row 1, column 1
    EXPECT_EQ(walk->frame(), 5);
    expectCoordinates(walk->quad(), 0.25f, 0.5f, 0.5f, 1.0f);
    // Negative frames count back from the end: -1 of 8 is frame 7, in row 1 and column 3, so its
    // left edge is 96 / 128 = 0.75.
    walk->setFrame(-1);
    EXPECT_EQ(walk->frame(), 7);
    expectCoordinates(walk->quad(), 0.75f, 0.5f, 1.0f, 1.0f);

    // Frames narrower than a texel stay at the source position.
    Owned<pr::Animation> thin(new pr::Animation(texture.get(), 10, 8, 0, 0.5f, 32));
    thin->setFrameCount(4);
    thin->setFrame(3);
    EXPECT_EQ(thin->frame(), 3);
    EXPECT_FLOAT_EQ(thin->quad().v[0].tx, 8.0f / 128);
}

TEST_F(SpriteTest, TexelHitReadsTheAlphaUnderTheSpritePixel)
{
    Owned<pr::DX8Texture> texture(renderer->createTexture(64, 64));
    ASSERT_NE(texture.get(), nullptr);
    uint8_t* texels = texture->lock(0, 0, 0, 0, pr::Texture::kLockWrite);
    ASSERT_NE(texels, nullptr);
    // Clears 256 bytes a row but steps by the pitch, which may be larger than the texels of a row.
    for (int32_t y = 0; y < 64; ++y)
        std::memset(texels + y * texture->lockedPitch(), 0, 64 * 4);
    // Byte 3 of an A8R8G8B8 texel in memory is its alpha; 1 is the smallest value that is not
    // fully transparent, and it must already count as a hit.
    texels[20 * texture->lockedPitch() + 17 * 4 + 3] = 1;  // texel (17, 20)
    texture->unlock();

    Owned<pr::Sprite> sprite(new pr::Sprite(texture.get(), 16, 16, 8, 8));
    // Sprite pixel (1, 4) plus the source corner (16, 16) is the marked texel (17, 20). Pixel (0,
    // 4) lands on a clear neighbour, and row 8 is just outside the 8-pixel height.
    EXPECT_TRUE(sprite->texelHit(1, 4));
    EXPECT_FALSE(sprite->texelHit(0, 4));
    EXPECT_FALSE(sprite->texelHit(1, 8));
    // Source rectangles past the surface wrap around it.
    Owned<pr::Sprite> wrapped(new pr::Sprite(texture.get(), 64 + 16, 128 + 16, 8, 8));
    // 80 + 1.5 = 81.5 wraps by 64 to 17.5, and 144 + 4.25 = 148.25 wraps twice to 20.25; dropping
    // the fractions gives texel (17, 20) again.
    EXPECT_TRUE(wrapped->texelHit(1.5f, 4.25f));

    Owned<pr::Sprite> untextured(new pr::Sprite(nullptr, 0, 0, 8, 8));
    EXPECT_FALSE(untextured->texelHit(1, 1));
    // With no texture the surface counts as 1 x 1, so the coordinates are the plain texel edges.
    expectCoordinates(untextured->quad(), 0, 0, 8, 8);
}

TEST_F(FontTest, BuiltInFontComesFromTheEmbeddedFiles)
{
    // A local cache drops its fonts before TearDown releases the renderer and the engine.
    ResourceCache cache;
    pr::Font* font = cache.fontNamed("SystemFont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(cache.fontNamed("SystemFont"), font);
    ASSERT_NE(font->texture(), nullptr);
    EXPECT_EQ(font->texture()->refCount(), 1 + 224);  // the font and each glyph
    EXPECT_EQ(font->texture()->imageWidth(), 512);
    EXPECT_FLOAT_EQ(font->height(), 32);
    int glyphs = 0;
    for (int code = 0; code < 256; ++code)
        glyphs += font->glyph(uint8_t(code)) != nullptr;
    // Every code from 0x20 to 0xFF: 256 - 32 = 224.
    EXPECT_EQ(glyphs, 224);

    const pr::Sprite* a = font->glyph('A');
    const pr::Sprite* b = font->glyph('B');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The spacing before and after each of these glyphs adds up to -2.
    EXPECT_FLOAT_EQ(font->textWidth("AB"), (a->width() - 2) + (b->width() - 2));
    EXPECT_FLOAT_EQ(font->textWidth("AB\nlonger line"), font->textWidth("AB"));
    // Codes below 0x20 have no glyph and count as "?".
    EXPECT_FLOAT_EQ(font->textWidth("\x01"), font->textWidth("?"));
    font->scale = 2;
    font->tracking = 1;
    // Tracking turns each glyph's -2 into -1, and the scale then multiplies the whole advance,
    // tracking included.
    EXPECT_FLOAT_EQ(font->textWidth("AB"), 2 * ((a->width() - 1) + (b->width() - 1)));

    font->setColour(0x80FF0000);
    EXPECT_EQ(font->colour(), 0x80FF0000u);
    for (const EngineVertex& v : font->glyph('x')->quad().v)
        EXPECT_EQ(v.color, 0x80FF0000u);
}

TEST_F(FontTest, FontFileTakesItsBitmapBesideTheDescription)
{
    writeFile("glyphs.png", std::string(reinterpret_cast<const char*>(pr::kSystemFontImage),
                                        pr::kSystemFontImageSize));
    // Codes come quoted, a quote mark included, or as hexadecimal digits: 42 is 'B'. The numbers
    // after them are x, y, width, height, spacing before and spacing after.
    writeFile("menu.fnt", "[QTMFONT]\r\nBitmap = glyphs.png\r\nChar=\"A\",20,1,18,32,-1,-1\r\n"
                          "Char=\"\"\",39,1,18,32,0,2\r\nChar=42,58,1,18,30,-1,-1\r\n");
    // The description goes through the engine, the bitmap through the file
    // system: give both one absolute name and no base path.
    fs->setBasePath("");
    ResourceCache cache;
    pr::Font* font = cache.fontNamed(folder.path() + "menu.fnt");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->texture(), nullptr);
    EXPECT_EQ(font->texture()->surfaceWidth(), 512);
    ASSERT_NE(font->glyph('"'), nullptr);
    EXPECT_FLOAT_EQ(font->spacingAfter('"'), 2);
    ASSERT_NE(font->glyph('B'), nullptr);
    // The tallest glyph decides: 32, although 'B' is only 30 high.
    EXPECT_FLOAT_EQ(font->height(), 32);
    EXPECT_EQ(font->glyph('A')->texture(), font->texture());
    expectCoordinates(font->glyph('A')->quad(), 20.0f / 512, 1.0f / 512, 38.0f / 512, 33.0f / 512);
}

TEST_F(FontTest, UnreadableFontsStayEmptyAndAreCachedAnyway)
{
    std::string engineLog = folder.path() + "engine.log";
    engine->System_SetString(qtm_state::LogFile, engineLog.c_str());
    // Without its closing bracket the first line is not the required header, so the valid Char
    // line below it must be ignored.
    writeFile("wrong.fnt", "[QTMFONT\nChar=41,1,1,1,1,0,0\n");
    // The header is right but the bitmap does not exist; the failed load stops the parsing before
    // the Char line could define 'A'.
    writeFile("nobitmap.fnt", "[QTMFONT]\nBitmap = absent.png\nChar=41,1,1,1,1,0,0\n");
    fs->setBasePath("");

    ResourceCache cache;
    for (const char* name : {"wrong.fnt", "nobitmap.fnt", "never-written.fnt"}) {
        pr::Font* font = cache.fontNamed(folder.path() + name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_EQ(cache.fontNamed(folder.path() + name), font) << name;
        EXPECT_EQ(font->glyph('A'), nullptr) << name;
        EXPECT_FLOAT_EQ(font->textWidth("A"), 0) << name;
        // render returns false in any case, so this only shows that drawing without glyphs or
        // texture gets through.
        EXPECT_FALSE(font->render(0, 0, 0, "A")) << name;
    }
    EXPECT_NE(readWhole(engineLog).find("Font " + folder.path() + "wrong.fnt has incorrect format."),
              std::string::npos);
    EXPECT_NE(frameworkLog().find("file not found " + folder.path() + "absent.png"), std::string::npos);
}

TEST_F(SpriteTest, BeginFrameNumbersFramesOneToAThousand)
{
    pr::RenderContext context;
    EXPECT_EQ(pr::RenderContext::instance(), &context);
    EXPECT_EQ(context.clearColour, 0xFF000000u);
    for (int i = 0; i < 1001; ++i) {
        context.beginFrame();
        ASSERT_NE(pr::RenderContext::frameEngine(), nullptr);
        // Each beginFrame takes a new engine reference; unreleased, a thousand of them would keep
        // the engine alive after TearDown.
        pr::RenderContext::frameEngine()->Release();
        // Index 999 is the thousandth frame, the last before the number goes back to 1.
        if (i == 999) {
            EXPECT_EQ(context.frameNumber(), 1000);
        }
    }
    EXPECT_EQ(context.frameNumber(), 1);
}

} // namespace
