/*
 * Draws real frames through a started engine and checks the pixels that reach the back buffer. The
 * fixture ties a renderer to the engine's device; each test then opens a frame with a render
 * context, draws, ends the scene and reads the pixels back. The checks sit just inside and just
 * outside the expected edges, except for the built-in font, which is compared pixel by pixel with
 * a stored picture.
 */
#include "screensaver/engine/tests/graphics_fixture.h"
#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/pr/fill_rect.h"
#include "screensaver/pr/font.h"
#include "screensaver/pr/render_context.h"
#include "screensaver/pr/resource_cache.h"
#include "screensaver/pr/sprite.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace qtm_state;

namespace {

// The renderer bound to the device of a started engine, as the application
// host binds it: drawing goes through the engine, textures through the renderer.
class RendererDrawing : public GraphicsTest {
protected:
    // The screen size is set before System_Initiate so that the engine starts with it, and the
    // renderer comes last because it needs the device that initiation makes.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        engine->System_SetInt(ScreenWidth, 400);
        engine->System_SetInt(ScreenHeight, 120);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
        ASSERT_NE(device(), nullptr);
        renderer = new pr::DX8Renderer(device());
    }

    void TearDown() override
    {
        // The renderer is still null when SetUp stopped at a failed assertion. It goes before the
        // base class takes down the engine whose device it uses.
        if (renderer)
            renderer->release();
        GraphicsTest::TearDown();
    }

    // A texture of one colour made by the renderer.
    pr::DX8Texture* solid(int32_t width, int32_t height, uint32_t argb)
    {
        pr::DX8Texture* texture = renderer->createTexture(width, height);
        if (texture == nullptr)
            return nullptr;
        if (uint8_t* texels = texture->lock(0, 0, 0, 0, pr::Texture::kLockWrite)) {
            // The whole surface is filled, not just the requested size, so a device that rounds
            // sizes up leaves no texel without the colour. Rows are stepped by the locked pitch,
            // which may be more than width * 4.
            for (int32_t y = 0; y < texture->surfaceHeight(); ++y)
                for (int32_t x = 0; x < texture->surfaceWidth(); ++x)
                    std::memcpy(texels + y * texture->lockedPitch() + x * 4, &argb, 4);
            texture->unlock();
        }
        return texture;
    }

    // The frame opened the way the application opens it.
    template <typename Draw>
    void drawContextFrame(pr::RenderContext& context, Draw draw)
    {
        // A failed assertion leaves only this helper, so the calling test still runs on to its
        // pixel checks.
        ASSERT_TRUE(context.beginFrame());
        draw();
        // frameEngine() hands out a reference that has to be released here. The scene is ended
        // first, so the drawing is complete when the caller reads the back buffer.
        QTM* frameEngine = pr::RenderContext::frameEngine();
        frameEngine->Gfx_EndScene();
        frameEngine->Release();
    }

    pr::DX8Renderer* renderer = nullptr;
};

TEST_F(RendererDrawing, BeginFrameOpensAndClearsTheScene)
{
    // The clear colour is set before the frame opens, because beginFrame does the clearing. An
    // empty draw then leaves it at both opposite corners of the 400 by 120 screen.
    pr::RenderContext context;
    context.clearColour = 0xFF204060;
    drawContextFrame(context, [] {});
    EXPECT_EQ(context.frameNumber(), 1);
    const std::vector<uint32_t> pixels = backBufferPixels();
    EXPECT_EQ(pixelAt(pixels, 0, 0), 0xFF204060u);
    EXPECT_EQ(pixelAt(pixels, 399, 119), 0xFF204060u);
}

TEST_F(RendererDrawing, SpriteTurnsAboutItsHotSpot)
{
    pr::DX8Texture* texture = solid(32, 16, 0xFFFF0000);
    ASSERT_NE(texture, nullptr);
    pr::Sprite* sprite = new pr::Sprite(texture, 0, 0, 32, 16);
    // The sprite is drawn after this release, so it has to hold a reference of its own to the
    // texture.
    texture->release();
    sprite->setHotSpot(16, 8);
    pr::RenderContext context;

    struct Case {
        float rotation;
        int32_t x, y;
        bool red;
    };
    // Unturned it covers (84…116, 92…108); a quarter turn makes that (92…108, 84…116).
    const Case cases[] = {
        {0, 114, 100, true}, {0, 100, 110, false}, {0, 83, 100, false},
        {1.5707964f, 114, 100, false}, {1.5707964f, 100, 114, true}, {1.5707964f, 100, 86, true},
    };
    // The same points are probed before and after the turn: (114, 100) lies 14 to the right of the
    // hot spot, inside the half width of 16, but outside the 8 that remain there after a quarter
    // turn.
    for (const Case& c : cases) {
        drawContextFrame(context, [&] { sprite->renderAt(100, 100, c.rotation); });
        const std::vector<uint32_t> pixels = backBufferPixels();
        EXPECT_EQ(pixelAt(pixels, c.x, c.y), c.red ? 0xFFFF0000u : 0xFF000000u)
            << "rotation " << c.rotation << " at " << c.x << "," << c.y;
    }
    // Scaled twice as wide and three times as tall.
    drawContextFrame(context, [&] { sprite->renderAt(200, 60, 0, 2, 3); });
    // The sprite now measures 64 by 48 and covers x 168 to 232 and y 36 to 84. So (169, 37) is
    // red, while x 167 and y 85 fall just outside.
    const std::vector<uint32_t> pixels = backBufferPixels();
    EXPECT_EQ(pixelAt(pixels, 200 - 31, 60 - 23), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(pixels, 200 - 33, 60), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, 200, 60 + 25), 0xFF000000u);
    sprite->release();
}

TEST_F(RendererDrawing, FillRectShadesOnlyItsRectangle)
{
    pr::RenderContext context;
    context.clearColour = 0xFFFFFFFF;
    // The last two arguments are a size, not a corner: the rectangle covers x 10 to 59 and y 20 to
    // 49. The shade itself is left open, so inside pixels need only differ from white.
    drawContextFrame(context, [] { pr::fillRect(10, 20, 50, 30); });
    const std::vector<uint32_t> pixels = backBufferPixels();
    EXPECT_NE(pixelAt(pixels, 10, 20), 0xFFFFFFFFu);
    EXPECT_NE(pixelAt(pixels, 59, 49), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(pixels, 60, 30), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(pixels, 30, 50), 0xFFFFFFFFu);
}

// The built-in font draws exactly the picture its glyph script made of the
// same text: the same cells at the same pen positions.
TEST_F(RendererDrawing, BuiltInFontTextMatchesTheGlyphScriptsPicture)
{
    std::ifstream file(PR_FIXTURE_DIR "/system_font_sample.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(png.empty());
    pr::DX8Texture* reference = renderer->createTextureFromMemory(png.data(), png.size(), false);
    ASSERT_NE(reference, nullptr);
    const int32_t width = reference->imageWidth(), height = reference->imageHeight();
    std::vector<uint32_t> expected(size_t(width) * height);
    const uint8_t* texels = reference->lock(0, 0, 0, 0, pr::Texture::kLockRead);
    ASSERT_NE(texels, nullptr);
    // Copied row by row because the locked pitch may be wider than the picture, and before the
    // unlock, after which the pointer must not be used.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&expected[size_t(y) * width], texels + y * reference->lockedPitch(), size_t(width) * 4);
    reference->unlock();
    reference->release();

    ResourceCache cache;
    pr::Font* font = cache.fontNamed("SystemFont");
    pr::RenderContext context;
    drawContextFrame(context, [&] { font->render(4, 4, 0, "SystemFont 0x7F=\"?\"\ngj|{}@%\\ AB"); });
    const std::vector<uint32_t> pixels = backBufferPixels();

    int worst = 0;
    size_t differing = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Picture and screen are compared from the same origin, so the picture has to contain
            // the same margin of 4 as the render call. A distance of up to 2 is allowed for
            // rounding in blending.
            const int distance = colourDistance(pixelAt(pixels, x, y), expected[size_t(y) * width + x]);
            worst = distance > worst ? distance : worst;
            differing += distance > 2;
        }
    EXPECT_EQ(differing, 0u) << "worst channel difference " << worst;
    // The text is really there: the reference is not all background.
    size_t lit = 0;
    // The mask drops alpha, so opaque black counts as background.
    for (uint32_t p : expected)
        lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 1000u);
}

} // namespace
