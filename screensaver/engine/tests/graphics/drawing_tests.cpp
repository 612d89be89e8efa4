/*
 * Checks what the engine draws on a real device, both through the draw calls it makes and through
 * pixels read back from the back buffer. GraphicsDrawing starts the engine, then replaces two draw
 * functions of the device with hooks that note each call in a list and pass it on, so the frame
 * still gets painted. The hooks are plain functions and reach the running fixture through globals
 * set in SetUp. The engine collects primitives into batches, so a test looks at the list after the
 * scene has ended. Other tests cover blend state, the second texture stage, and loading and
 * locking textures.
 */
#include "screensaver/engine/tests/graphics_fixture.h"

#include "screensaver/d3dx8/tests/fixture_pictures.h"
#include "screensaver/engine/tests/graphics/device_slot_override.h"

#include <memory>

using namespace qtm_state;

namespace {

// One draw call as the device received it.
struct DeviceDraw {
    bool indexed;
    D3DPRIMITIVETYPE type;
    UINT primitives;
};

// The calls a batch flush makes: lines and triangles from the vertex
// buffer, quads as two indexed triangles each.
DeviceDraw lines(UINT count) { return {false, D3DPT_LINELIST, count}; }
DeviceDraw triangles(UINT count) { return {false, D3DPT_TRIANGLELIST, count}; }
// The device counts triangles, so quads(1000) stands for one call with 2000 primitives.
DeviceDraw quads(UINT count) { return {true, D3DPT_TRIANGLELIST, 2 * count}; }

// Lets EXPECT_EQ compare whole vectors of draws, which checks the number and order of the calls
// along with their fields.
bool operator==(const DeviceDraw& a, const DeviceDraw& b)
{
    return a.indexed == b.indexed && a.type == b.type && a.primitives == b.primitives;
}

// GoogleTest finds this by argument-dependent lookup to print a failed comparison, so it has to
// stay in the namespace of DeviceDraw.
void PrintTo(const DeviceDraw& draw, std::ostream* out)
{
    *out << "{" << (draw.indexed ? "indexed" : "plain") << " type " << draw.type << ", " << draw.primitives << "}";
}

// A hook has the fixed signature of a device method and can't be handed a fixture, so these
// globals lead it to the list and the overrides. They serve one fixture at a time.
std::vector<DeviceDraw>* g_draws = nullptr;
ComSlotOverride* g_drawPrimitive = nullptr;
ComSlotOverride* g_drawIndexedPrimitive = nullptr;

// A COM method called through its table receives the object as its first argument, hence the
// explicit device. Signature and calling convention must match the slot this function fills.
HRESULT WINAPI countDrawPrimitive(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT start, UINT count)
{
    g_draws->push_back({false, type, count});
    using Function = HRESULT(WINAPI*)(IDirect3DDevice8*, D3DPRIMITIVETYPE, UINT, UINT);
    // Goes through the override to the original function. Calling device->DrawPrimitive here would
    // enter this hook again without end.
    return g_drawPrimitive->original<Function>()(device, type, start, count);
}

HRESULT WINAPI countDrawIndexedPrimitive(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT lowest,
                                         UINT vertices, UINT start, UINT count)
{
    // Vertex and index ranges are passed on but not recorded, so a wrong range can only show up in
    // the pixels.
    g_draws->push_back({true, type, count});
    using Function = HRESULT(WINAPI*)(IDirect3DDevice8*, D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT);
    return g_drawIndexedPrimitive->original<Function>()(device, type, lowest, vertices, start, count);
}

// Draw calls are counted at the device, and go on to it.
class GraphicsDrawing : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // The overrides below need the engine's device, so the engine is initiated first.
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
        // Set before the hooks go in, because they write through it without a null test.
        g_draws = &draws;
        drawPrimitive_ = std::make_unique<ComSlotOverride>(device(), device_slot::DrawPrimitive,
                                                           reinterpret_cast<void*>(&countDrawPrimitive));
        drawIndexedPrimitive_ = std::make_unique<ComSlotOverride>(
            device(), device_slot::DrawIndexedPrimitive, reinterpret_cast<void*>(&countDrawIndexedPrimitive));
        // The hooks use these pointers untested, so nothing may draw between placing the overrides
        // and this point.
        g_drawPrimitive = drawPrimitive_.get();
        g_drawIndexedPrimitive = drawIndexedPrimitive_.get();
    }

    void TearDown() override
    {
        // The overrides are released while the device is still there, since the base TearDown
        // finishes the engine. g_draws is cleared after them, as a hook still in place would write
        // through it.
        drawPrimitive_.reset();
        drawIndexedPrimitive_.reset();
        g_draws = nullptr;
        GraphicsTest::TearDown();
    }

    struct BlendStep {
        const char* name;
        int32_t blend;
        uint32_t expected;
    };

    // One frame per step, each a quad in the step's mode over the
    // background; the blend cache carries over from step to step.
    void expectBlendSteps(uint32_t background, uint32_t quadColour, uint32_t texel,
                          const std::vector<BlendStep>& steps)
    {
        // One texture serves all steps, so the blend mode is the only thing that changes between
        // frames.
        const QTM_Texture texture = solidTexture(16, 16, texel);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(texture, 0u);
        for (const BlendStep& step : steps) {
            drawFrame(background, [&] {
                const EngineQuad q = quad(20, 20, 40, 40, quadColour, texture, step.blend);
                engine->Gfx_DrawQuad(&q);
            });
            // (40, 40) is the middle of the quad, which spans 20 to 60 both ways. A distance of 2
            // leaves room for rounding, such as 0x7F against 0x80.
            const uint32_t pixel = pixelAt(backBufferPixels(), 40, 40);
            EXPECT_LE(colourDistance(pixel, step.expected), 2) << step.name << ": " << std::hex << pixel;
        }
        engine->Texture_Destroy(texture);
    }

    // Grows through the whole test. A test that checks a second frame on its own has to clear it
    // first.
    std::vector<DeviceDraw> draws;

private:
    std::unique_ptr<ComSlotOverride> drawPrimitive_;
    std::unique_ptr<ComSlotOverride> drawIndexedPrimitive_;
};

} // namespace

// Without bit 0x8, bit 0x2 selects alpha blending over adding to the background, and bit 0x1 adds
// the texture to the colour instead of multiplying them. With bit 0x8 the higher bits name the two
// factors; bit 0x8 alone gives the same mix as alpha blending.
TEST_F(GraphicsDrawing, BlendModesMixWithTheBackground)
{
    struct Case {
        const char* name;
        int32_t blend;
        uint32_t background, quadColour, texel, expected;
    };
    // The results are worked out per channel. Alpha blending at alpha 0x80 keeps 0x7F of the white
    // in green and blue, while red stays full. Additive scales red to 0x80 and adds the
    // background's 0x20, giving 0xA0. Texture times colour gives 0x80 * 0x80 / 0xFF, about 0x40,
    // for red. Destination colour with zero multiplies source and background, so green becomes
    // 0x80 * 0x80 / 0xFF, again about 0x40.
    const Case cases[] = {
        {"alpha blending", 0x2, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF, 0xFFFF7F7F},
        {"additive", 0x0, 0xFF202020, 0x80FF0000, 0xFFFFFFFF, 0xFFA02020},
        {"texture plus colour", 0x3, 0xFF000000, 0xFF303030, 0xFF404040, 0xFF707070},
        {"texture times colour", 0x2, 0xFF000000, 0xFF808080, 0xFF804020, 0xFF402010},
        {"explicit one, zero", 0x8 | 0x20 | 0x4000, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF, 0xFFFF0000},
        {"explicit destination colour, zero", 0x8 | 0x1000 | 0x4000, 0xFFFF8000, 0xFF808080, 0xFFFFFFFF, 0xFF804000},
        {"explicit defaults", 0x8, 0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, 0xFF7F007F},
    };
    for (const Case& c : cases) {
        const QTM_Texture texture = solidTexture(16, 16, c.texel);
        ASSERT_NE(texture, 0u);
        drawFrame(c.background, [&] {
            const EngineQuad q = quad(20, 20, 40, 40, c.quadColour, texture, c.blend);
            engine->Gfx_DrawQuad(&q);
        });
        const std::vector<uint32_t> pixels = backBufferPixels();
        EXPECT_LE(colourDistance(pixelAt(pixels, 40, 40), c.expected), 2)
            << c.name << ": " << std::hex << pixelAt(pixels, 40, 40);
        // (10, 10) lies outside the quad and must keep the background. Alpha is forced to 0xFF
        // because backBufferPixels does the same.
        EXPECT_EQ(pixelAt(pixels, 10, 10), c.background | 0xFF000000u) << c.name;
        engine->Texture_Destroy(texture);
    }
}

// Going from a line to a triangle ends the batch of lines, so one scene gives two calls, in
// drawing order.
TEST_F(GraphicsDrawing, LinesAndTrianglesLandOnTheirPixels)
{
    drawFrame(0xFF000000, [this] {
        engine->Gfx_DrawLine(10, 5.5f, 60, 5.5f, 0xFF00FF00, 0.5f);  // through the centres of row 5
        // The long edge runs from (200, 100) to (100, 200), where x + y is 300. (110, 110) sums to
        // 220 and is inside; (190, 190) sums to 380 and is outside.
        EngineTriangle triangle = {};
        triangle.v[0] = EngineVertex{100, 100, 0.5f, 0xFFFF0000, 0, 0, 0, 0};
        triangle.v[1] = EngineVertex{200, 100, 0.5f, 0xFFFF0000, 0, 0, 0, 0};
        triangle.v[2] = EngineVertex{100, 200, 0.5f, 0xFFFF0000, 0, 0, 0, 0};
        triangle.blend = 2;
        engine->Gfx_DrawTriangle(&triangle);
    });
    const std::vector<uint32_t> pixels = backBufferPixels();
    EXPECT_EQ(pixelAt(pixels, 30, 5), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(pixels, 30, 7), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, 110, 110), 0xFFFF0000u);  // inside the triangle
    EXPECT_EQ(pixelAt(pixels, 190, 190), 0xFF000000u);  // beyond its long edge
    EXPECT_EQ((std::vector<DeviceDraw>{lines(1), triangles(1)}), draws);
}

// Each loop draws one primitive more than a batch holds. The full batch goes out as one call, and
// the single primitive left over as a second.
TEST_F(GraphicsDrawing, FullBatchesAreDrawnInOneCallEach)
{
    const QTM_Texture texture = solidTexture(8, 8, 0xFFFFFFFF);
    drawFrame(0xFF000000, [&] {
        const EngineQuad q = quad(0, 0, 4, 4, 0xFFFFFFFF, texture);
        for (int i = 0; i < 1001; ++i)
            engine->Gfx_DrawQuad(&q);
    });
    EXPECT_EQ((std::vector<DeviceDraw>{quads(1000), quads(1)}), draws);

    // Without this the calls for the quads would stand in front of those for the lines.
    draws.clear();
    drawFrame(0xFF000000, [&] {
        for (int i = 0; i < 2001; ++i)
            engine->Gfx_DrawLine(0, 0, 1, 1, 0xFFFFFFFF, 0);
    });
    EXPECT_EQ((std::vector<DeviceDraw>{lines(2000), lines(1)}), draws);
}

// The line must not pick up the quad's blue texture: multiplied with it the yellow would turn
// black, and added to it white.
TEST_F(GraphicsDrawing, LineAfterATexturedQuadUsesNoTexture)
{
    const QTM_Texture texture = solidTexture(8, 8, 0xFF0000FF);
    drawFrame(0xFF000000, [&] {
        const EngineQuad q = quad(0, 0, 50, 50, 0xFFFFFFFF, texture, 0x3);
        engine->Gfx_DrawQuad(&q);
        engine->Gfx_DrawLine(0, 100.5f, 100, 100.5f, 0xFFFFFF00, 0.5f);
    });
    EXPECT_EQ((std::vector<DeviceDraw>{quads(1), lines(1)}), draws);
    // The line was the last thing drawn, so stage 0 shows the texture state it was drawn with.
    IDirect3DBaseTexture8* bound = nullptr;
    device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    const std::vector<uint32_t> pixels = backBufferPixels();
    EXPECT_EQ(pixelAt(pixels, 50, 100), 0xFFFFFF00u);
}

// The type equals the number of vertices per primitive, and the limits all fit a buffer of 4000
// vertices: 4000 / 2 = 2000, 4000 / 3 = 1333 rounded down, 4000 / 4 = 1000.
TEST_F(GraphicsDrawing, BeginBatchReportsTheRoomOfEachType)
{
    const struct {
        int32_t type, maximum;
    } cases[] = {{2, 2000}, {3, 1333}, {4, 1000}};
    EXPECT_EQ(engine->Gfx_BeginBatch(4, 0, 0, 2, nullptr), nullptr);  // no scene
    ASSERT_TRUE(engine->Gfx_BeginScene(0));
    // These batches are begun but not committed and must leave no draw call behind; the list
    // checked at the end holds the one committed quad alone.
    for (const auto& c : cases) {
        int32_t maximum = 0;
        EXPECT_NE(engine->Gfx_BeginBatch(c.type, 0, 0, 2, &maximum), nullptr);
        EXPECT_EQ(maximum, c.maximum) << c.type;
    }
    // Type 0 is refused even inside a scene.
    EXPECT_EQ(engine->Gfx_BeginBatch(0, 0, 0, 2, nullptr), nullptr);

    // Vertices written straight into the batch are drawn by the next flush.
    int32_t maximum = 0;
    EngineVertex* vertices = engine->Gfx_BeginBatch(4, 0, 0, 2, &maximum);
    ASSERT_NE(vertices, nullptr);
    const EngineQuad q = quad(30, 30, 20, 20, 0xFF00FFFF);
    // All four corners have to be in place before the commit below counts them as one quad.
    std::copy(q.v, q.v + 4, vertices);
    engine->Gfx_CommitBatch(1);
    engine->Gfx_EndScene();
    EXPECT_EQ((std::vector<DeviceDraw>{quads(1)}), draws);
    EXPECT_EQ(pixelAt(backBufferPixels(), 40, 40), 0xFF00FFFFu);
}

TEST_F(GraphicsDrawing, ViewTransformScalesAroundTheOrigin)
{
    drawFrame(0xFF000000, [this] {
        // A factor of 2 moves the first quad from 10..20 to 20..40, so (21, 21) and (38, 38) are
        // white and (41, 41) is past its edge.
        engine->Gfx_SetViewTransform(0, 0, 0, 0, 0, 2, 2);
        const EngineQuad q = quad(10, 10, 10, 10, 0xFFFFFFFF);
        engine->Gfx_DrawQuad(&q);
        // All zeros restore the plain view instead of shrinking everything to nothing. The second
        // quad then stays at 100..110; with the factor still at 2 it would cover (205, 205).
        engine->Gfx_SetViewTransform(0, 0, 0, 0, 0, 0, 0);
        const EngineQuad small = quad(100, 100, 10, 10, 0xFF00FF00);
        engine->Gfx_DrawQuad(&small);
    });
    const std::vector<uint32_t> pixels = backBufferPixels();
    EXPECT_EQ(pixelAt(pixels, 21, 21), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(pixels, 38, 38), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(pixels, 41, 41), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, 105, 105), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(pixels, 205, 205), 0xFF000000u);
}

// This also covers a null quad and an end of scene without a beginning; none of them may reach the
// device.
TEST_F(GraphicsDrawing, DrawingOutsideAScenesDoesNothing)
{
    const EngineQuad q = quad(0, 0, 10, 10, 0xFFFFFFFF);
    engine->Gfx_DrawQuad(&q);
    engine->Gfx_DrawLine(0, 0, 10, 10, 0xFFFFFFFF, 0);
    engine->Gfx_DrawQuad(nullptr);
    engine->Gfx_EndScene();
    EXPECT_TRUE(draws.empty());
}

// With true the size functions give the size of the image in the file, with false that of the
// texture, which may be larger. That is why the second pair of checks accepts greater values.
TEST_F(GraphicsDrawing, LoadedTexturesKnowTheirImageSize)
{
    struct Case {
        const char* file;
        int32_t width, height;
        uint32_t firstTexel;
    };
    const Case cases[] = {
        {"gradient.png", 5, 3, d3dx8_test::gradientTexel(0, 0)},
        {"gradient.bmp", 5, 3, d3dx8_test::gradientTexel(0, 0, false)},
        {"gradient.tga", 5, 3, d3dx8_test::gradientTexel(0, 0)},
        {"gradient.dds", 5, 3, d3dx8_test::gradientTexel(0, 0)},
        {"quadrants.jpg", 8, 8, d3dx8_test::quadrantsTexel(0, 0, false)},
        {"quadrants-dxt1.dds", 8, 8, 0},
        {"quadrants-dxt5.dds", 8, 8, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = d3dx8_test::readFixture(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        const QTM_Texture texture = engine->Texture_Load(file.data(), static_cast<uint32_t>(file.size()), false);
        ASSERT_NE(texture, 0u) << c.file;
        EXPECT_EQ(engine->Texture_Width(texture, true), c.width) << c.file;
        EXPECT_EQ(engine->Texture_Height(texture, true), c.height) << c.file;
        EXPECT_GE(engine->Texture_Width(texture, false), c.width) << c.file;
        EXPECT_GE(engine->Texture_Height(texture, false), c.height) << c.file;
        // A firstTexel of 0 skips the comparison, as the two DXT cases ask.
        if (c.firstTexel != 0) {
            const uint32_t* texel = engine->Texture_Lock(texture, true, 0, 0, 1, 1);
            ASSERT_NE(texel, nullptr) << c.file;
            EXPECT_LE(d3dx8_test::channelDistance(*texel, c.firstTexel), 3) << c.file << std::hex << " " << *texel;
            engine->Texture_Unlock(texture);
        }
        engine->Texture_Destroy(texture);
        // Once destroyed, the texture's image size must be forgotten, so the old handle gives 0.
        EXPECT_EQ(engine->Texture_Width(texture, true), 0) << c.file;
    }
}

TEST_F(GraphicsDrawing, TextureLoadingFailuresAreReported)
{
    const char garbage[] = "not an image at all";
    // Three letters are fewer than the four bytes of a DDS signature, so this input breaks off
    // inside it.
    const uint8_t shortDds[] = {'D', 'D', 'S'};
    struct Case {
        const void* data;
        uint32_t size;
    };
    for (const Case& c : {Case{garbage, sizeof garbage}, Case{shortDds, sizeof shortDds}}) {
        EXPECT_EQ(engine->Texture_Load(c.data, c.size, false), 0u);
        EXPECT_STREQ(engine->System_GetErrorText(), "Can't create texture");
    }
    // Here the first argument is a file name and not image bytes, which goes with a size of 0.
    EXPECT_EQ(engine->Texture_Load("no-such-texture.png", 0, false), 0u);
    EXPECT_EQ(engine->Texture_Load(nullptr, 0, false), 0u);
}

TEST_F(GraphicsDrawing, CreatedTexturesLockByRectangle)
{
    const QTM_Texture texture = engine->Texture_Create(16, 8);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(engine->Texture_Width(texture, true), 0);  // not a loaded image
    EXPECT_EQ(engine->Texture_Width(texture, false), 16);
    uint32_t* texel = engine->Texture_Lock(texture, false, 3, 2, 1, 1);
    ASSERT_NE(texel, nullptr);
    *texel = 0xFF123456;
    engine->Texture_Unlock(texture);
    D3DLOCKED_RECT locked;
    // The handle is the Direct3D texture pointer itself, so the write can be checked without going
    // through the engine.
    auto* d3dTexture = reinterpret_cast<IDirect3DTexture8*>(texture);
    ASSERT_TRUE(SUCCEEDED(d3dTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    // Pitch is in bytes and can exceed width times four, so the row is found on a byte pointer
    // before the cast. Row 2 and texel 3 are the position given to Texture_Lock.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + 2 * locked.Pitch);
    EXPECT_EQ(row[3], 0xFF123456u);
    d3dTexture->UnlockRect(0);
    engine->Texture_Destroy(texture);
    EXPECT_EQ(engine->Texture_Lock(0, true, 0, 0, 0, 0), nullptr);
}

// The order of the steps matters, and the engine must not have drawn anything before: an earlier
// quad would already have set the cache.
TEST_F(GraphicsDrawing, BlendCacheStartsUnknownSoAFirstAddingModeStillModulates)
{
    // Texture 0x40 times colour 0x30 is about 0x0C; plus is 0x70. The cache
    // starts at -1 (every bit set), so a first mode with bit 0x1 sends no
    // colour operation and the one resource creation set stays.
    expectBlendSteps(0xFF000000, 0xFF303030, 0xFF404040,
                     {
                         {"first mode adds, still multiplies", 0x3, 0xFF0C0C0C},
                         {"a mode that multiplies", 0x2, 0xFF0C0C0C},
                         {"adding now sends its operation", 0x3, 0xFF707070},
                         {"and multiplying again", 0x2, 0xFF0C0C0C},
                     });
}

// In the red channel alpha blending gives 0x80 + 0x20 = 0xA0 while the destination factor is
// right, but only 0x80 while it is stuck at zero. Additive then gives 0x80 + 0x40 = 0xC0.
TEST_F(GraphicsDrawing, StandardModeAfterExplicitFactorsResendsOnlyTheSourceAndTheBitsThatDiffer)
{
    // Half-transparent red on dark grey (0x40). After an explicit mode the
    // source factor always goes back to source alpha; the destination factor
    // follows only when bit 0x2 differs from the explicit mode's, so after
    // "one, zero" written with bit 0x2 set it stays zero.
    expectBlendSteps(0xFF404040, 0x80FF0000, 0xFFFFFFFF,
                     {
                         {"explicit destination colour, zero", 0x8 | 0x1000 | 0x4000, 0xFF400000},
                         {"alpha blending after it: both factors sent", 0x2, 0xFFA02020},
                         {"explicit one, zero with bit 0x2 set", 0x8 | 0x2 | 0x20 | 0x4000, 0xFFFF0000},
                         {"alpha blending: the source factor only", 0x2, 0xFF800000},
                         {"additive: the destination factor differs, sent", 0x0, 0xFFC04040},
                     });
}

// The expected scale is first size / second size * scale * span, and the offsets arrive negated.
// In "offsets move it" that is 16 / 64 = 0.25 across, 32 / 16 = 2 down, and a translation of
// (-0.25, 0.5).
TEST_F(GraphicsDrawing, SecondStageTransformKeepsTheSecondTexturesOwnScale)
{
    struct Case {
        const char* name;
        int32_t firstWidth, firstHeight, secondWidth, secondHeight;
        float secondSpan;  // stage-1 coordinates run from 0 to this
        float scaleU, scaleV, offsetU, offsetV;
        float m00, m11, m20, m21;
    } const cases[] = {
        {"twice as large", 16, 16, 32, 32, 1.0f, 1, 1, 0, 0, 0.5f, 0.5f, 0, 0},
        {"half the span, scaled by 2", 16, 16, 16, 16, 0.5f, 2, 2, 0, 0, 1.0f, 1.0f, 0, 0},
        {"offsets move it", 16, 32, 64, 16, 1.0f, 1, 1, 0.25f, -0.5f, 0.25f, 2.0f, -0.25f, 0.5f},
        {"one offset alone", 16, 16, 16, 16, 1.0f, 1, 1, 0, 0.125f, 1.0f, 1.0f, 0, -0.125f},
        {"no offsets after some: no translation", 16, 16, 16, 16, 1.0f, 1, 1, 0, 0, 1.0f, 1.0f, 0, 0},
    };
    // The order counts for the last case, which checks that the translation of the case before it
    // is taken back.
    for (const Case& c : cases) {
        const QTM_Texture first = solidTexture(c.firstWidth, c.firstHeight, 0xFFFFFFFF);
        const QTM_Texture second = solidTexture(c.secondWidth, c.secondHeight, 0xFFFFFFFF);
        ASSERT_NE(first, 0u);
        ASSERT_NE(second, 0u);
        D3DMATRIX transform = {};
        drawFrame(0xFF000000, [&] {
            EngineQuad q = quad(0, 0, 64, 64, 0xFFFFFFFF, first);
            q.secondTexture = second;
            for (EngineVertex& vertex : q.v) {
                // quad() runs both coordinate sets from 0 to 1, so multiplying by the span moves
                // the far end only.
                vertex.tx2 *= c.secondSpan;
                vertex.ty2 *= c.secondSpan;
            }
            q.secondScaleU = c.scaleU;
            q.secondScaleV = c.scaleV;
            q.secondOffsetU = c.offsetU;
            q.secondOffsetV = c.offsetV;
            engine->Gfx_DrawQuad(&q);
            // Read inside the scene, straight after the quad, so the transform has to be in place
            // by the time Gfx_DrawQuad returns.
            device()->GetTransform(D3DTS_TEXTURE1, &transform);
        });
        EXPECT_FLOAT_EQ(transform.m[0][0], c.m00) << c.name;
        EXPECT_FLOAT_EQ(transform.m[1][1], c.m11) << c.name;
        // With two-component coordinates Direct3D takes the translation from the third matrix row,
        // not the fourth.
        EXPECT_FLOAT_EQ(transform.m[2][0], c.m20) << c.name;
        EXPECT_FLOAT_EQ(transform.m[2][1], c.m21) << c.name;
        EXPECT_FLOAT_EQ(transform.m[0][1], 0.0f) << c.name;
        EXPECT_FLOAT_EQ(transform.m[3][3], 1.0f) << c.name;
        engine->Texture_Destroy(first);
        engine->Texture_Destroy(second);
    }
}

TEST_F(GraphicsDrawing, SecondTextureIsSampledThroughItsTransform)
{
    // The second texture is green on its left half and blue on its right.
    // Twice the first texture's size, the quad covers only its left half.
    const QTM_Texture first = solidTexture(16, 16, 0xFFFFFFFF);
    const QTM_Texture second = solidTexture(32, 32, 0xFF00FF00);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    auto* secondTexture = reinterpret_cast<IDirect3DTexture8*>(second);
    D3DLOCKED_RECT locked;
    ASSERT_TRUE(SUCCEEDED(secondTexture->LockRect(0, &locked, nullptr, 0)));
    // solidTexture has made everything green, so only columns 16 to 31 need the blue.
    for (int y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 16; x < 32; ++x)
            row[x] = 0xFF0000FF;
    }
    secondTexture->UnlockRect(0);

    drawFrame(0xFF000000, [&] {
        EngineQuad q = quad(0, 0, 64, 64, 0xFFFFFFFF, first);
        q.secondTexture = second;
        // quad() leaves the second scales at zero, so a test using the second texture has to set
        // them.
        q.secondScaleU = 1;
        q.secondScaleV = 1;
        engine->Gfx_DrawQuad(&q);
    });
    const std::vector<uint32_t> pixels = backBufferPixels();
    // The transform halves the coordinates (16 / 32). Pixel 56 of 64 then samples at 0.4375, texel
    // 14, which is green; without the transform it would sample at 0.875, in the blue half.
    for (int x : {8, 56}) {
        const uint32_t pixel = pixelAt(pixels, x, 32);
        EXPECT_LE(colourDistance(pixel, 0xFF00FF00), 2) << x << ": " << std::hex << pixel;
    }
    engine->Texture_Destroy(first);
    engine->Texture_Destroy(second);
}
