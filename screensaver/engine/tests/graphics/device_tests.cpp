/*
 * Runs the engine on a real Direct3D 8 device and checks what comes out: window and client sizes,
 * the device's viewport, back buffer pixels, a saved bitmap and the number of callbacks. A test
 * sets its states, starts the engine with System_Initiate, draws through drawFrame or a scene of
 * its own, then reads the pixels back. Callbacks and replacement device methods are plain
 * functions, so they report through globals that outlive a test and have to be set before use. A
 * lost device and a counted Present are simulated by overriding slots in the device's function
 * table, while the rest of the device stays real.
 */
#include "screensaver/engine/tests/graphics/device_slot_override.h"
#include "screensaver/engine/tests/graphics_fixture.h"

#include <fstream>
#include <iterator>

using namespace qtm_state;

namespace {

// Shared by the tests that register countRestore. The count carries over from one test to the
// next, so it is zeroed before the step being measured.
int g_restores = 0;
// What the application answers to a restore. Tests that don't set it rely on true, so whoever
// changes it has to put it back.
bool g_restoredAnswer = true;

// Stands in for the application's restore callback: false tells the engine that the application
// could not restore its graphics, and Gfx_BeginScene then fails.
bool countRestore()
{
    ++g_restores;
    return g_restoredAnswer;
}

// Adds an optional host window to the graphics fixture. Tests that never call makeParent run the
// engine in a top-level window and leave parent null.
class GraphicsDevice : public GraphicsTest {
protected:
    // Keeps the handle in the fixture so that TearDown can destroy the window even when an
    // assertion ends the test early.
    HWND makeParent(int width, int height)
    {
        parent = makeHostWindow("GraphicsParent", width, height);
        return parent;
    }

    // The parent goes before the messages are drained: a window left
    // unpainted would hand out WM_PAINT for ever.
    void TearDown() override
    {
        // Windows destroys child windows together with their parent, so the engine is shut down
        // first, while its own window still exists.
        engine->System_Finish();
        destroyHostWindow(parent, "GraphicsParent");
        GraphicsTest::TearDown();
    }

    // A client rectangle starts at 0,0, so right and bottom are its width and height. If the call
    // fails, the zeroed rectangle gives 0 x 0 and the comparison fails.
    SIZE clientSize() const
    {
        RECT client = {};
        GetClientRect(engine->System_GetHwnd(EngineWindow), &client);
        return SIZE{client.right, client.bottom};
    }

    HWND parent = nullptr;
};

} // namespace

TEST_F(GraphicsDevice, StartsWindowedAndLogsTheAdapterAndMode)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    const SIZE client = clientSize();
    EXPECT_EQ(client.cx, 320);
    EXPECT_EQ(client.cy, 240);
    EXPECT_EQ(engine->System_GetInt(ColourDepth), 32);  // Xvfb runs at 24 bits: X8R8G8B8
    const std::string log = folder.read("engine.log");
    // Looks for the pieces separately, because the text after each label depends on the adapter
    // and the driver.
    for (const char* line : {"D3D Driver: ", "Description: ", "Version: ", "MaxSimultaneousTextures: ",
                             "Mode: 320 x 240 x ", "Init done."})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    int32_t width = 0;
    const std::vector<uint32_t> pixels = backBufferPixels(&width);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(pixels.size(), 320u * 240u);
}

TEST_F(GraphicsDevice, ChildWindowCoversExactlyTheParentsClientArea)
{
    // The preview box: a child has no frame, so window, client area, screen
    // and back buffer all stay the parent's client size, and the picture's
    // last row and column are inside what the parent shows.
    ASSERT_NE(makeParent(152, 112), nullptr);
    engine->System_SetHwnd(ParentWindow, parent);
    engine->System_SetInt(ScreenWidth, 152);
    engine->System_SetInt(ScreenHeight, 112);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();

    HWND window = engine->System_GetHwnd(EngineWindow);
    EXPECT_EQ(GetParent(window), parent);
    RECT parentClient = {};
    GetClientRect(parent, &parentClient);
    RECT placed = {};
    GetWindowRect(window, &placed);
    // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
    // parent's client area, so a child that sits exactly in the corner comes out at 0,0.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, parentClient.right);
    EXPECT_EQ(placed.bottom, parentClient.bottom);
    EXPECT_EQ(clientSize().cx, 152);
    EXPECT_EQ(clientSize().cy, 112);
    EXPECT_EQ(engine->System_GetInt(ScreenWidth), 152);
    EXPECT_EQ(engine->System_GetInt(ScreenHeight), 112);
    EXPECT_NE(folder.read("engine.log").find("Mode: 152 x 112 x "), std::string::npos);

    drawFrame(0xFF00FF00, [] {});
    int32_t bufferWidth = 0;
    const std::vector<uint32_t> pixels = backBufferPixels(&bufferWidth);
    EXPECT_EQ(bufferWidth, 152);
    EXPECT_EQ(pixels.size(), 152u * 112u);
    // The last pixel of a 152 x 112 picture, counting from zero. It would be missing if the buffer
    // or the window were one pixel short.
    EXPECT_EQ(pixelAt(pixels, 151, 111), 0xFF00FF00u);
}

TEST_F(GraphicsDevice, ChildWindowResizeRestoresTheDevice)
{
    ASSERT_NE(makeParent(400, 300), nullptr);
    engine->System_SetHwnd(ParentWindow, parent);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    g_restores = 0;
    engine->System_SetFunc(GraphicsRestoredFunction, countRestore);

    // The two flags make Windows ignore the position and the z-order arguments, so this changes
    // the size alone. The size message is handled before SetWindowPos returns, which is why the
    // count can be read at once.
    SetWindowPos(engine->System_GetHwnd(EngineWindow), nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(g_restores, 1);
    EXPECT_EQ(engine->System_GetInt(ScreenWidth), 200);
    EXPECT_EQ(engine->System_GetInt(ScreenHeight), 100);
    drawFrame(0xFF0000FF, [] {});
    int32_t width = 0;
    const std::vector<uint32_t> pixels = backBufferPixels(&width);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(pixelAt(pixels, 199, 99), 0xFF0000FFu);
}

TEST_F(GraphicsDevice, SceneOpenedTwiceFails)
{
    // The first scene stays open on purpose. The refused second call must not disturb it: one
    // Gfx_EndScene closes it and a new scene opens.
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    ASSERT_TRUE(engine->Gfx_BeginScene(0));
    EXPECT_FALSE(engine->Gfx_BeginScene(0));
    EXPECT_STREQ(engine->System_GetErrorText(), "Gfx_BeginScene: Scene is already being rendered");
    engine->Gfx_EndScene();
    EXPECT_TRUE(engine->Gfx_BeginScene(0));
    engine->Gfx_EndScene();
    // A handle that is no render target of ours is refused, not followed.
    EXPECT_FALSE(engine->Gfx_BeginScene(0x1234));
    EXPECT_STREQ(engine->System_GetErrorText(), "Gfx_BeginScene: Can't set render target");
}

TEST_F(GraphicsDevice, ClipRectIsCutToTheScreen)
{
    // Replaces the fixture's 320 x 240, since the expected rectangles below are cut against 800 x
    // 600.
    engine->System_SetInt(ScreenWidth, 800);
    engine->System_SetInt(ScreenHeight, 600);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();

    // The expected viewport lists X, Y, Width, Height, MinZ and MaxZ.
    struct Case {
        int32_t x, y, w, h;
        D3DVIEWPORT8 expected;
    };
    // A start of -10 with size 100 ends at 90, so 90 pixels are left. Zero width and height mean
    // the whole screen. 750 + 100 passes 800 and leaves 50, and 580 + 100 passes 600 and leaves
    // 20. The last case ends at -100, left of the screen: its width must become 0, because the
    // viewport's fields are unsigned and a negative width would wrap to a huge one.
    const Case cases[] = {
        {-10, -10, 100, 100, {0, 0, 90, 90, 0.0f, 1.0f}},
        {0, 0, 0, 0, {0, 0, 800, 600, 0.0f, 1.0f}},
        {750, 580, 100, 100, {750, 580, 50, 20, 0.0f, 1.0f}},
        {-200, 10, 100, 30, {0, 10, 0, 30, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        engine->Gfx_SetClipRect(c.x, c.y, c.w, c.h);
        D3DVIEWPORT8 viewport = {};
        // Asks the device itself, so the check covers what drawing will really use and not a copy
        // kept by the engine.
        device()->GetViewport(&viewport);
        EXPECT_EQ(viewport.X, c.expected.X) << c.x << "," << c.y;
        EXPECT_EQ(viewport.Y, c.expected.Y) << c.x << "," << c.y;
        EXPECT_EQ(viewport.Width, c.expected.Width) << c.x << "," << c.y;
        EXPECT_EQ(viewport.Height, c.expected.Height) << c.x << "," << c.y;
        EXPECT_EQ(viewport.MaxZ, 1.0f);
    }
}

TEST_F(GraphicsDevice, ClippedDrawingStaysInsideTheRectangle)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    // The clip is opened again inside the same frame. A quad held back in a batch has to be drawn
    // before that change takes effect, or it would cover the whole screen.
    drawFrame(0xFF000000, [this] {
        engine->Gfx_SetClipRect(100, 50, 40, 30);
        const EngineQuad full = quad(0, 0, 320, 240, 0xFFFF0000);
        engine->Gfx_DrawQuad(&full);
        engine->Gfx_SetClipRect(0, 0, 0, 0);
    });
    const std::vector<uint32_t> pixels = backBufferPixels();
    // The rectangle covers columns 100 to 139 and rows 50 to 79. These two are its first and last
    // pixels; the three after them lie just outside its left, right and bottom edges.
    EXPECT_EQ(pixelAt(pixels, 100, 50), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(pixels, 139, 79), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(pixels, 99, 50), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, 140, 60), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, 120, 80), 0xFF000000u);
}

TEST_F(GraphicsDevice, RenderTargetIsDrawnIntoAndUsedAsATexture)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    const QTM_Target target = engine->Target_Create(64, 32, true);
    ASSERT_NE(target, 0u);
    const QTM_Texture texture = engine->Target_Texture(target);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(engine->Texture_Width(texture, false), 64);
    EXPECT_EQ(engine->Texture_Height(texture, false), 32);

    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0xFF0000FF);
    // Covers the left half of the 64 x 32 target, so the right half keeps the blue clear and both
    // the drawing and the clear can be checked.
    const EngineQuad left = quad(0, 0, 32, 32, 0xFFFFFF00);
    engine->Gfx_DrawQuad(&left);
    engine->Gfx_EndScene();

    drawFrame(0xFF000000, [&] {
        // The target is shown at 10,10, so screen pixel 20,20 is the target's 10,10 in the yellow
        // half, and 60,30 is its 50,20 in the blue half.
        const EngineQuad shown = quad(10, 10, 64, 32, 0xFFFFFFFF, texture);
        engine->Gfx_DrawQuad(&shown);
    });
    const std::vector<uint32_t> pixels = backBufferPixels();
    // These colours have passed through a texture, so a small distance is accepted. The background
    // at 5,5 was never covered and must match exactly.
    EXPECT_LE(colourDistance(pixelAt(pixels, 20, 20), 0xFFFFFF00), 2);
    EXPECT_LE(colourDistance(pixelAt(pixels, 60, 30), 0xFF0000FF), 2);
    EXPECT_EQ(pixelAt(pixels, 5, 5), 0xFF000000u);

    // Once destroyed, the handle must answer 0 like the null handle, and not give out a texture
    // that is gone.
    engine->Target_Destroy(target);
    EXPECT_EQ(engine->Target_Texture(target), 0u);
    EXPECT_EQ(engine->Target_Texture(0), 0u);
}

TEST_F(GraphicsDevice, ScreenshotIsTheBackBufferAsBmp)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    drawFrame(0xFF102030, [this] {
        const EngineQuad mark = quad(0, 0, 10, 10, 0xFFFF8000);
        engine->Gfx_DrawQuad(&mark);
    });
    // The engine takes a Windows path, while the stream below opens the same file through the test
    // folder's own path.
    const std::string path = windowsPath("shot.bmp");
    engine->System_SaveScreenshot(path.c_str());

    std::ifstream file(folder.path() + "shot.bmp", std::ios::binary);
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(file)), {});
    // The file header takes 14 bytes and the info header 40. Beyond 54 bytes, the header reads
    // below stay inside the vector.
    ASSERT_GT(bmp.size(), 54u);
    ASSERT_EQ(bmp[0], 'B');
    ASSERT_EQ(bmp[1], 'M');
    // Reads four bytes, lowest first, as the format stores its numbers. The pixel data's offset is
    // at 10, the width at 18 and the height at 22.
    auto word = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24; };
    const int32_t width = word(18), height = word(22), bits = bmp[28];
    const uint32_t offset = word(10);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(std::abs(height), 240);
    ASSERT_TRUE(bits == 24 || bits == 32);
    // Rows are padded to a multiple of four bytes. At 320 pixels, 24 bits give 960 bytes and 32
    // bits give 1280, so neither needs padding here.
    const size_t stride = ((width * bits / 8) + 3) & ~size_t(3);
    // A positive height means the bottom row is stored first, so y = 5 of 240 is row 234; a
    // negative height means top row first. Bytes come as blue, green, red. Alpha is filled in as
    // 0xFF so that both depths compare with the same constants.
    auto pixel = [&](int x, int y) {
        const int row = height > 0 ? height - 1 - y : y;
        const size_t at = offset + row * stride + x * (bits / 8);
        return 0xFF000000u | uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 1]) << 8 | bmp[at];
    };
    // Checked before any pixel is read, so a truncated file fails here instead of being read past
    // its end.
    ASSERT_GE(bmp.size(), offset + stride * 240);
    EXPECT_EQ(pixel(5, 5), 0xFFFF8000u);
    EXPECT_EQ(pixel(100, 100), 0xFF102030u);
}

namespace {

// Calls of the render callback since the test last zeroed it.
int g_renders = 0;

bool countRender()
{
    ++g_renders;
    return false;
}

} // namespace

TEST_F(GraphicsDevice, PaintingAWindowedEngineRenders)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    // Zeroed and registered after the start, so painting done while the engine starts is not
    // counted.
    g_renders = 0;
    engine->System_SetFunc(RenderFunction, countRender);
    HWND window = engine->System_GetHwnd(EngineWindow);
    InvalidateRect(window, nullptr, FALSE);
    // Sends WM_PAINT straight to the window procedure when part of the window is invalid, so the
    // test needs no message loop and can count right away.
    UpdateWindow(window);
    EXPECT_EQ(g_renders, 1);
}

TEST_F(GraphicsDevice, SwitchesResetTheDeviceOnlyWhenTheyCan)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    g_restores = 0;
    engine->System_SetFunc(GraphicsRestoredFunction, countRestore);

    // No full-screen mode is 320 x 240 here: there is nothing to switch to.
    engine->System_SetBool(Windowed, false);
    EXPECT_TRUE(engine->System_GetBool(Windowed));
    EXPECT_EQ(g_restores, 0);

    // Vertical sync changes the presentation: one reset, and drawing goes on.
    engine->System_SetInt(FrameRate, -1);
    // The counts add up over the steps: going to -1 makes the first reset, and coming back to a
    // positive rate makes the second.
    EXPECT_EQ(g_restores, 1);
    engine->System_SetInt(FrameRate, 30);
    EXPECT_EQ(g_restores, 2);
    engine->System_SetInt(FrameRate, 60);  // same sign class: no reset
    EXPECT_EQ(g_restores, 2);
    // Shows that the device still draws and can be read after two resets.
    drawFrame(0xFF336699, [] {});
    EXPECT_EQ(pixelAt(backBufferPixels(), 160, 120), 0xFF336699u);
}

namespace {

// The state that the replaced TestCooperativeLevel reports. Tests put it back to D3D_OK as soon as
// the scene has been tried.
HRESULT g_cooperativeLevel = D3D_OK;

// The device comes as an explicit first parameter, because that is how a COM method receives its
// object. The calling convention must match the slot's, or a 32-bit caller's stack would be left
// unbalanced.
HRESULT STDMETHODCALLTYPE reportCooperativeLevel(IDirect3DDevice8*)
{
    return g_cooperativeLevel;
}

} // namespace

TEST_F(GraphicsDevice, SceneWaitsOutALostDeviceAndRestoresOneThatCanBeReset)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    engine->System_SetFunc(GraphicsRestoredFunction, countRestore);
    const DeviceSlotOverride level(device(), device_slot::TestCooperativeLevel,
                                   reinterpret_cast<void*>(&reportCooperativeLevel));

    // D3DERR_DEVICELOST means a reset is not possible yet, so the callback must stay silent.
    // D3DERR_DEVICENOTRESET means it is possible now. The refusal comes before the success, so the
    // last case also shows that a refused restore can be tried again.
    struct Case {
        const char* name;
        HRESULT level;
        bool restoredAnswer;
        bool opens;
        int restores;
    } const cases[] = {
        {"lost: no scene, no restore", D3DERR_DEVICELOST, true, false, 0},
        {"can be reset, the application refuses", D3DERR_DEVICENOTRESET, false, false, 1},
        {"can be reset", D3DERR_DEVICENOTRESET, true, true, 1},
    };
    for (const Case& c : cases) {
        // Copied into a string so that the later comparison is with the text as it was, even if
        // the engine reuses its buffer.
        const std::string errorBefore = engine->System_GetErrorText();
        g_cooperativeLevel = c.level;
        g_restoredAnswer = c.restoredAnswer;
        g_restores = 0;
        EXPECT_EQ(engine->Gfx_BeginScene(0), c.opens) << c.name;
        EXPECT_EQ(g_restores, c.restores) << c.name;
        EXPECT_EQ(engine->System_GetErrorText(), errorBefore) << c.name << ": no message";
        // The device counts as healthy again before the scene is drawn and the pixels are read.
        g_cooperativeLevel = D3D_OK;
        if (c.opens) {
            engine->Gfx_Clear(0xFF00FF00);
            const EngineQuad mark = quad(0, 0, 10, 10, 0xFFFF0000);
            engine->Gfx_DrawQuad(&mark);
            engine->Gfx_EndScene();
            const std::vector<uint32_t> pixels = backBufferPixels();
            EXPECT_EQ(pixelAt(pixels, 5, 5), 0xFFFF0000u) << c.name;
            EXPECT_EQ(pixelAt(pixels, 100, 100), 0xFF00FF00u) << c.name;
        }
    }
    // The answer outlives this test, and others register countRestore without setting it.
    g_restoredAnswer = true;
}

TEST_F(GraphicsDevice, RenderTargetsAreMadeAgainByARestore)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    const QTM_Target target = engine->Target_Create(64, 32, true);
    ASSERT_NE(target, 0u);
    // The last scene went into the target: the restore comes while it is
    // the current one.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    // Red before the restore and blue after it, so an old picture could not pass for the new one.
    engine->Gfx_Clear(0xFFFF0000);
    engine->Gfx_EndScene();

    g_restores = 0;
    engine->System_SetFunc(GraphicsRestoredFunction, countRestore);
    {
        // Lives in a block of its own, so the later frames are drawn after the override has ended.
        const DeviceSlotOverride level(device(), device_slot::TestCooperativeLevel,
                                       reinterpret_cast<void*>(&reportCooperativeLevel));
        g_cooperativeLevel = D3DERR_DEVICENOTRESET;
        // Uses the handle from before the restore: it has to stay valid although the target behind
        // it is made again.
        ASSERT_TRUE(engine->Gfx_BeginScene(target)) << engine->System_GetErrorText();
        g_cooperativeLevel = D3D_OK;
    }
    EXPECT_EQ(g_restores, 1);
    engine->Gfx_Clear(0xFF0000FF);
    engine->Gfx_EndScene();

    // The texture is asked for after the restore, since the one behind the target was replaced.
    const QTM_Texture texture = engine->Target_Texture(target);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(engine->Texture_Width(texture, false), 64);
    EXPECT_EQ(engine->Texture_Height(texture, false), 32);
    drawFrame(0xFF000000, [&] {
        const EngineQuad shown = quad(10, 10, 64, 32, 0xFFFFFFFF, texture);
        engine->Gfx_DrawQuad(&shown);
    });
    const std::vector<uint32_t> pixels = backBufferPixels();
    // The new texture holds what the scene after the restore drew into it,
    // and the back buffer did not get that scene's clear.
    EXPECT_LE(colourDistance(pixelAt(pixels, 40, 25), 0xFF0000FF), 2) << std::hex << pixelAt(pixels, 40, 25);
    EXPECT_EQ(pixelAt(pixels, 5, 5), 0xFF000000u);
    engine->Target_Destroy(target);
}

namespace {

using PresentFunction = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice8*, const RECT*, const RECT*, HWND,
                                                      const RGNDATA*);
// The device's own Present, to which countPresent passes every call on.
PresentFunction g_realPresent = nullptr;
int g_presents = 0;

// Counts and forwards with the arguments unchanged, so the frame is still presented and the engine
// gets the real result.
HRESULT STDMETHODCALLTYPE countPresent(IDirect3DDevice8* device, const RECT* source, const RECT* destination,
                                       HWND window, const RGNDATA* dirty)
{
    ++g_presents;
    return g_realPresent(device, source, destination, window, dirty);
}

} // namespace

TEST_F(GraphicsDevice, EndingASceneAlwaysPresentsTheBackBuffer)
{
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    const QTM_Target target = engine->Target_Create(32, 32, false);
    ASSERT_NE(target, 0u);
    {
        // Nothing may present between this line and the next: countPresent calls through
        // g_realPresent, which is set there.
        const DeviceSlotOverride present(device(), device_slot::Present, reinterpret_cast<void*>(&countPresent));
        g_realPresent = reinterpret_cast<PresentFunction>(present.original());
        // Whether a present follows depends on the current target and not on whether a scene is
        // open. The steps run in order, and the last one needs the render target that the step
        // before it left current.
        struct Step {
            const char* name;
            QTM_Target scene;  // 0 = the back buffer
            bool openScene;
            int presents;
        } const steps[] = {
            {"a scene on the back buffer", 0, true, 1},
            {"no scene open", 0, false, 1},
            {"a scene on a render target", target, true, 0},
            {"no scene open, the render target still current", target, false, 0},
        };
        for (const Step& step : steps) {
            if (step.openScene)
                ASSERT_TRUE(engine->Gfx_BeginScene(step.scene)) << step.name;
            // Zeroed after the scene has opened, so only what Gfx_EndScene does is counted.
            g_presents = 0;
            engine->Gfx_EndScene();
            EXPECT_EQ(g_presents, step.presents) << step.name;
        }
        // A scene opens normally after an unmatched end.
        EXPECT_TRUE(engine->Gfx_BeginScene(0));
        engine->Gfx_EndScene();
    }
    engine->Target_Destroy(target);
    // Without a device there is nothing to end.
    engine->System_Finish();
    // Nothing is asserted: the call just has to return. TearDown then calls System_Finish a second
    // time, on an engine that is already shut down.
    engine->Gfx_EndScene();
}
