/*
 * Prepares an engine for drawing tests and turns its back buffer into pixels that can be compared.
 * SetUp only stores settings; a derived fixture has to call System_Initiate before it uses the
 * device or any drawing helper. A test then paints with drawFrame, copies the result with
 * backBufferPixels and looks up single pixels with pixelAt, which relies on the width that the
 * copy has stored.
 */
#pragma once

#include "screensaver/engine/tests/engine_fixture.h"

#include <cstdlib>
#include <vector>

// An engine started windowed (no sound) on a real Direct3D 8 device, with
// helpers to draw a frame and read the back buffer back as ARGB pixels.
class GraphicsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine->System_SetString(qtm_state::LogFile, windowsPath("engine.log").c_str());
        engine->System_SetBool(qtm_state::UseSound, false);
        engine->System_SetBool(qtm_state::Windowed, true);
        engine->System_SetInt(qtm_state::ScreenWidth, 320);
        engine->System_SetInt(qtm_state::ScreenHeight, 240);
    }

    void TearDown() override
    {
        engine->System_Finish();
        EngineTest::TearDown();
    }

    IDirect3DDevice8* device() const { return host().direct3DDevice(); }

    // One frame on the back buffer: cleared to the background, drawn, presented.
    template <typename Draw>
    void drawFrame(uint32_t background, Draw draw)
    {
        // A failed ASSERT leaves only drawFrame, so the test goes on without the frame having been
        // drawn.
        ASSERT_TRUE(engine->Gfx_BeginScene(0));
        engine->Gfx_Clear(background);
        draw();
        engine->Gfx_EndScene();
    }

    // The back buffer (kept by the copy swap effect after presenting).
    std::vector<uint32_t> backBufferPixels(int32_t* width = nullptr)
    {
        std::vector<uint32_t> pixels;
        IDirect3DSurface8* surface = nullptr;
        // On failure the result is empty and pixelAt gives 0, which differs from any opaque colour
        // a test expects.
        if (FAILED(device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)))
            return pixels;
        D3DSURFACE_DESC description;
        surface->GetDesc(&description);
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            EXPECT_TRUE(description.Format == D3DFMT_X8R8G8B8 || description.Format == D3DFMT_A8R8G8B8);
            for (UINT y = 0; y < description.Height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                                    y * locked.Pitch);
                // The top byte of an X8R8G8B8 pixel has no meaning, so alpha is set to 0xFF for
                // both formats to make exact comparison possible.
                for (UINT x = 0; x < description.Width; ++x)
                    pixels.push_back(row[x] | 0xFF000000u);
            }
            surface->UnlockRect();
        }
        // GetBackBuffer added a reference, which has to be given back.
        surface->Release();
        backBufferWidth = static_cast<int32_t>(description.Width);
        if (width != nullptr)
            *width = backBufferWidth;
        return pixels;
    }

    uint32_t pixelAt(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) const
    {
        // Rows follow each other without gaps: at a width of 320, (40, 40) is index 12840. Only
        // the total index is checked, so x must stay below the width.
        const size_t index = static_cast<size_t>(y) * backBufferWidth + x;
        return index < pixels.size() ? pixels[index] : 0;
    }

    // Largest channel difference of two colours, alpha ignored.
    static int colourDistance(uint32_t a, uint32_t b)
    {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // Both channels become int before subtracting, since an unsigned difference would wrap
            // below zero.
            const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
            most = d > most ? d : most;
        }
        return most;
    }

    static EngineQuad quad(float x, float y, float width, float height, uint32_t color, QTM_Texture texture = 0,
                           int32_t blend = 2)
    {
        // Zeroing leaves the quad without a second texture, and with second scales and offsets of
        // 0.
        EngineQuad q = {};
        // The corners run from top left to top right, bottom right and bottom left; the texture
        // coordinates below follow the same order.
        const float xs[4] = {x, x + width, x + width, x};
        const float ys[4] = {y, y, y + height, y + height};
        const float us[4] = {0, 1, 1, 0};
        const float vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            q.v[i] = EngineVertex{xs[i], ys[i], 0.5f, color, us[i], vs[i], us[i], vs[i]};
        q.texture = texture;
        q.blend = blend;
        return q;
    }

    // A texture of one colour made by Texture_Create.
    QTM_Texture solidTexture(int32_t width, int32_t height, uint32_t argb)
    {
        // The caller owns the texture and ends it with Texture_Destroy.
        const QTM_Texture texture = engine->Texture_Create(width, height);
        if (texture == 0)
            return 0;
        auto* d3dTexture = reinterpret_cast<IDirect3DTexture8*>(texture);
        D3DSURFACE_DESC level;
        // The real level size is filled, not the requested one, so no texel is left unset if the
        // texture came out larger.
        d3dTexture->GetLevelDesc(0, &level);
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(d3dTexture->LockRect(0, &locked, nullptr, 0))) {
            for (UINT y = 0; y < level.Height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                for (UINT x = 0; x < level.Width; ++x)
                    row[x] = argb;
            }
            d3dTexture->UnlockRect(0);
        }
        return texture;
    }

    // Stays 0 until the first backBufferPixels call, so pixelAt is of use only after one.
    int32_t backBufferWidth = 0;
};
