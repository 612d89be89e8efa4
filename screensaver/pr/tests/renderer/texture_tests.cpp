/*
 * Checks the textures the renderer makes: their sizes, locking and blank state, the writing of
 * YCbCr pictures, the decoding of image files and the null results of the factories. Most results
 * are read back through a lock and compared with known texels or with rows from the scalar
 * converter. Where a device's own limits would change the outcome, the renderer is first remade
 * with TextureCalls that round sizes up, halve them or refuse formats. texelAt takes a lock of its
 * own, so a test ends its lock before calling it.
 */
#include "screensaver/pr/tests/renderer/allocation_failure.h"
#include "screensaver/pr/tests/renderer/renderer_fixture.h"
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/system_font_data.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using TextureTest = RendererTest;

// Reads one texel as an ARGB word; the texture must not be locked by the caller. A failed lock
// gives 0xDEADBEEF, which no test here expects, so it shows up as a mismatch.
uint32_t texelAt(pr::DX8Texture& texture, int32_t x, int32_t y)
{
    const uint8_t* texel = texture.lock(x, y, 1, 1, pr::Texture::kLockRead);
    if (texel == nullptr)
        return 0xDEADBEEF;
    uint32_t argb;
    // Copied rather than read through a cast pointer, which would break the aliasing rules for
    // byte data.
    std::memcpy(&argb, texel, 4);
    texture.unlock();
    return argb;
}

// Black, as the cleared screen is: what shows before the movie's first
// picture is written, and round it on a device that rounds the surface up.
TEST_F(TextureTest, VideoTextureStartsOpaqueBlackOverTheWholeSurface)
{
    // Must come before the texture is made, since a texture uses the calls of the renderer that
    // creates it. 320 x 240 becomes 512 x 256 here.
    remakeRenderer(roundingDevice());
    Owned<pr::DX8Texture> texture(renderer->createVideoTexture(320, 240));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->imageWidth(), 320);
    EXPECT_EQ(texture->imageHeight(), 240);
    EXPECT_EQ(texture->surfaceWidth(), 512);
    EXPECT_EQ(texture->surfaceHeight(), 256);
    EXPECT_FALSE(texture->isLocked());

    // Width and height 0 lock the whole surface, so the returned pointer is texel (0, 0).
    const uint8_t* texels = texture->lock(0, 0, 0, 0, pr::Texture::kLockRead);
    ASSERT_NE(texels, nullptr);
    EXPECT_TRUE(texture->isLocked());
    int32_t pitch = texture->lockedPitch();
    // Counted and checked once: an expectation for each of the 131072 texels would flood the
    // output on failure.
    size_t notBlack = 0;
    uint32_t texel;
    for (int32_t y = 0; y < texture->surfaceHeight(); ++y)
        for (int32_t x = 0; x < texture->surfaceWidth(); ++x) {
            std::memcpy(&texel, texels + y * pitch + x * 4, 4);
            notBlack += texel != 0xFF000000u;
        }
    texture->unlock();
    EXPECT_EQ(notBlack, 0u);
    EXPECT_FALSE(texture->isLocked());
}

// Without memory for its row buffer the texture writes nothing and throws
// nothing (it writes inside a window procedure's timer tick), and it is not
// left locked: it takes the next picture once memory is back.
TEST_F(TextureTest, WritingWithoutMemoryLeavesTheTextureUnlocked)
{
    Owned<pr::DX8Texture> texture(renderer->createVideoTexture(64, 32));
    ASSERT_NE(texture.get(), nullptr);
    // Made before allocations start to fail, as the vector needs memory itself. Each word has luma
    // 235 in bits 16 to 23 and both chroma bytes at 128, which is white.
    const std::vector<uint32_t> white(64 * 32, 235 << 16 | 128 << 8 | 128);
    bool threw = false;
    failAllocations = true;
    // An exception that escaped here would leave failAllocations set for the rest of the test
    // program, so it is caught and only noted.
    try {
        texture->writeFrame(white.data());
    } catch (...) {
        threw = true;
    }
    // Reset before the first expectation, because the test framework may allocate when it reports.
    failAllocations = false;
    EXPECT_FALSE(threw);
    EXPECT_FALSE(texture->isLocked());
    // Still the initial black: the failed write has not touched this texel.
    EXPECT_EQ(texelAt(*texture.get(), 0, 0), 0xFF000000u);
    // The same call now succeeds, so the earlier failure has left nothing behind that blocks a
    // later write.
    texture->writeFrame(white.data());
    EXPECT_EQ(texelAt(*texture.get(), 0, 0), 0xFFFFFFFFu);
}

// A picture given a row at a time, each row made into the texture's
// scratch row as a decoder's rows are.
class RowsMadeOnRequest final : public ph::YCbCrRows {
public:
    // The height follows from the size of the frame, which must be a whole number of rows: 76800
    // words at width 320 are 240 rows.
    RowsMadeOnRequest(const std::vector<uint32_t>& frame, uint32_t width)
        : ph::YCbCrRows(width, uint32_t(frame.size() / width)), frame_(frame)
    {
    }

private:
    const uint32_t* madeRow(uint32_t row, uint32_t* scratch) const override
    {
        // Every row goes into the caller's scratch, which must hold width() words. The next row
        // may overwrite it, so the texture has to finish with one row before asking for another.
        std::memcpy(scratch, &frame_[row * width()], width() * sizeof(uint32_t));
        return scratch;
    }

    // A reference, not a copy: the frame must outlive this object, as it does for the temporary in
    // writePicture.
    const std::vector<uint32_t>& frame_;
};

// Both ways in: the whole picture of words, or its rows one by one.
enum class WriteWay { Words, Rows };

// The rows are split by the image width, not the surface width, so `frame` must be exactly as wide
// as the picture even where the surface is smaller.
void writePicture(pr::DX8Texture& texture, const std::vector<uint32_t>& frame, WriteWay way)
{
    if (way == WriteWay::Words)
        texture.writeFrame(frame.data());
    else
        texture.writeFrameRows(RowsMadeOnRequest(frame, uint32_t(texture.imageWidth())));
}

// Runs each test body once per WriteWay, so both ways in must meet the same expectations.
class VideoTextureWriteTest : public RendererTest, public testing::WithParamInterface<WriteWay> {};

TEST_P(VideoTextureWriteTest, FillsThePictureAndLeavesTheRestBlack)
{
    remakeRenderer(roundingDevice());
    Owned<pr::DX8Texture> texture(renderer->createVideoTexture(320, 240));
    ASSERT_NE(texture.get(), nullptr);
    std::vector<uint32_t> frame(320 * 240);
    // Luma stays within 16 to 235 (16 + 0 … 219) while the chroma bytes run over their full range.
    // The values depend on both x and y, so a shifted row or column shows as a difference.
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 0; x < 320; ++x)
            frame[y * 320 + x] = (16 + (x * 7 + y) % 220) << 16 | ((x * 3) & 0xFF) << 8 | ((y * 5) & 0xFF);
    writePicture(*texture.get(), frame, GetParam());

    const uint8_t* texels = texture->lock(0, 0, 0, 0, pr::Texture::kLockRead);
    ASSERT_NE(texels, nullptr);
    int32_t pitch = texture->lockedPitch();
    // Filled with 0xFF because the converter leaves alpha alone: the expected alpha bytes stay
    // opaque for every row, as in the texture.
    std::vector<uint8_t> expected(320 * 4, 0xFF);
    size_t wrongRows = 0;
    for (int32_t y = 0; y < 240; ++y) {
        // The scalar converter is the reference; whatever conversion the texture uses must match
        // it byte for byte.
        pr::convertYCbCrRowScalar(&frame[y * 320], 320, expected.data());
        wrongRows += std::memcmp(texels + y * pitch, expected.data(), expected.size()) != 0;
    }
    EXPECT_EQ(wrongRows, 0u);
    uint32_t texel;
    size_t notBlack = 0;
    // Covers what the picture does not: columns 320 to 511 beside its 240 rows, then the full
    // width of rows 240 to 255.
    for (int32_t y = 0; y < texture->surfaceHeight(); ++y)
        for (int32_t x = y < 240 ? 320 : 0; x < texture->surfaceWidth(); ++x) {
            std::memcpy(&texel, texels + y * pitch + x * 4, 4);
            notBlack += texel != 0xFF000000u;
        }
    texture->unlock();
    EXPECT_EQ(notBlack, 0u);
    EXPECT_EQ(texelAt(*texture.get(), 400, 10), 0xFF000000u);
    // (235, 128, 128) is white, alpha untouched.
    frame[0] = 235 << 16 | 128 << 8 | 128;
    // A second write to the same texture must replace the first picture.
    writePicture(*texture.get(), frame, GetParam());
    EXPECT_EQ(texelAt(*texture.get(), 0, 0), 0xFFFFFFFFu);
}

// A device whose size limit cuts textures to half the size asked for.
HRESULT WINAPI makeHalfSize(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    // Reports success although the texture is smaller than asked, so the caller learns the real
    // size only by asking the texture: 64 x 32 becomes 32 x 16.
    return D3DXCreateTexture(device, width / 2, height / 2, levels, usage, format, pool, texture);
}

TEST_P(VideoTextureWriteTest, KeepsToASurfaceSmallerThanThePicture)
{
    pr::TextureCalls halfSize;
    halfSize.makeTexture = makeHalfSize;
    remakeRenderer(halfSize);
    Owned<pr::DX8Texture> texture(renderer->createVideoTexture(64, 32));
    ASSERT_NE(texture.get(), nullptr);
    ASSERT_EQ(texture->surfaceWidth(), 32);
    ASSERT_EQ(texture->surfaceHeight(), 16);

    std::vector<uint32_t> frame(64 * 32);
    // Neighbouring words differ, so a row read from the wrong offset, such as 32 words on instead
    // of 64, would not match.
    for (uint32_t i = 0; i < frame.size(); ++i)
        frame[i] = (16 + i % 200) << 16 | (i * 3 & 0xFF) << 8 | (i * 7 & 0xFF);
    writePicture(*texture.get(), frame, GetParam());
    const uint8_t* texels = texture->lock(0, 0, 0, 0, pr::Texture::kLockRead);
    ASSERT_NE(texels, nullptr);
    // Only 32 texels a row are compared: the surface holds the left half of each picture row and
    // the upper 16 of its 32 rows.
    std::vector<uint8_t> expected(32 * 4, 0xFF);
    size_t wrongRows = 0;
    for (int32_t y = 0; y < 16; ++y) {
        // Each surface row holds the start of the picture row of the same number.
        pr::convertYCbCrRowScalar(&frame[y * 64], 32, expected.data());
        wrongRows += std::memcmp(texels + y * texture->lockedPitch(), expected.data(), expected.size()) != 0;
    }
    texture->unlock();
    EXPECT_EQ(wrongRows, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, VideoTextureWriteTest, testing::Values(WriteWay::Words, WriteWay::Rows),
                         [](const testing::TestParamInfo<WriteWay>& info) {
                             // Becomes the end of the test's name, where only letters, digits and
                             // underscores are allowed.
                             return std::string(info.param == WriteWay::Words ? "words" : "rows");
                         });

TEST_F(TextureTest, LockRulesAndAlphaThresholds)
{
    // 13 is no power of two, so the surface is 16 wide on a device that needs powers of two and 13
    // on others.
    Owned<pr::DX8Texture> texture(renderer->createTexture(13, 16));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->imageWidth(), 13);
    EXPECT_EQ(texture->surfaceWidth(), deviceSize(13));
    // The pointer is to texel (2, 3), not to the start of the surface, so the four alphas below go
    // to x = 2 to 5.
    uint8_t* row = texture->lock(2, 3, 4, 1, pr::Texture::kLockWrite);
    ASSERT_NE(row, nullptr);
    const uint8_t alphas[4] = {0, 1, 2, 255};
    for (int i = 0; i < 4; ++i)
        row[i * 4 + 3] = alphas[i];
    texture->unlock();

    struct Case {
        int32_t x;
        uint8_t threshold;
        bool opaque;
    };
    // A texel is hit when its alpha is at least the threshold: alpha 0 passes threshold 0, and
    // alpha 1 passes 1 but not 2.
    for (Case c : {Case{2, 1, false}, Case{2, 0, true}, Case{3, 1, true}, Case{3, 2, false},
                   Case{4, 2, true}, Case{5, 255, true}})
        EXPECT_EQ(texture->alphaAt(c.x, 3, c.threshold), c.opaque) << c.x << " " << int(c.threshold);

    // Texels outside the surface are never hit, and cannot be locked.
    EXPECT_FALSE(texture->alphaAt(-1, 0, 0));
    // Threshold 0 accepts any alpha, so false can come only from the bounds; the surface width is
    // the first column outside.
    EXPECT_FALSE(texture->alphaAt(texture->surfaceWidth(), 0, 0));
    EXPECT_EQ(texture->lock(0, 0, texture->surfaceWidth() + 1, 1, pr::Texture::kLockRead), nullptr);
    // A refused lock leaves no lock behind and needs no unlock.
    EXPECT_FALSE(texture->isLocked());
}

// Records the formats asked of the decoder and fails the ones named.
struct DecoderProbe {
    // Static, because the decoder is a plain function pointer and has no object to keep its state
    // in. refusing() sets both lists anew for each case.
    static inline std::vector<D3DFORMAT> asked;
    static inline std::vector<D3DFORMAT> refused;

    static HRESULT WINAPI decode(IDirect3DDevice8* device, LPCVOID bytes, UINT count, UINT width,
                                 UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 DWORD filter, DWORD mipFilter, D3DCOLOR key, D3DXIMAGE_INFO* info,
                                 PALETTEENTRY* palette, IDirect3DTexture8** texture)
    {
        // Noted before the refusal, so `asked` also holds the attempts that fail, in the order
        // they were made.
        asked.push_back(format);
        for (D3DFORMAT r : refused)
            if (r == format)
                return D3DERR_INVALIDCALL;
        return D3DXCreateTextureFromFileInMemoryEx(device, bytes, count, width, height, levels, usage,
                                                   format, pool, filter, mipFilter, key, info, palette,
                                                   texture);
    }

    // The calls of a device that refuses `refuse`.
    static pr::TextureCalls refusing(std::vector<D3DFORMAT> refuse)
    {
        // Without this the formats asked for in earlier cases would still be in the list.
        asked.clear();
        refused = std::move(refuse);
        pr::TextureCalls calls;
        calls.decodeImage = decode;
        return calls;
    }
};

// A file that cannot be opened reads as an empty string, so callers check for that first.
std::string readFixture(const char* name)
{
    return readWhole(std::string(D3DX8_FIXTURE_DIR) + "/" + name);
}

TEST_F(TextureTest, DdsTriesItsStoredFormatFirstOtherImagesA8R8G8B8First)
{
    std::string dds = readFixture("quadrants-dxt1.dds");  // 8 x 8, stored as DXT1
    std::string png = readFixture("gradient.png");        // 5 x 3
    ASSERT_FALSE(dds.empty());
    ASSERT_FALSE(png.empty());
    // A device without DXT1 makes the file an X8R8G8B8 texture instead, so the expected format
    // depends on the device.
    const bool keepsDxt1 = d3dx8_test::deviceTakes(D3DFMT_DXT1);
    struct Case {
        const std::string* file;
        std::vector<D3DFORMAT> refused;
        std::vector<D3DFORMAT> asked;
        bool made;
        D3DFORMAT format;
    };
    // D3DFMT_UNKNOWN leaves the format to the decoder, which takes it from the file. The probe
    // refuses requests, not results: in the fourth case A8R8G8B8 is refused by name, yet the
    // second attempt, with D3DFMT_UNKNOWN, ends in that same format.
    const Case cases[] = {
        // A DDS whose stored format cannot be made still loads, as A8R8G8B8.
        {&dds, {D3DFMT_UNKNOWN}, {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8}, true, D3DFMT_A8R8G8B8},
        {&dds, {}, {D3DFMT_UNKNOWN}, true, keepsDxt1 ? D3DFMT_DXT1 : D3DFMT_X8R8G8B8},
        {&png, {}, {D3DFMT_A8R8G8B8}, true, D3DFMT_A8R8G8B8},
        {&png, {D3DFMT_A8R8G8B8}, {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN}, true, D3DFMT_A8R8G8B8},
        {&png, {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN}, {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN}, false, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file == &dds ? "dds" : "png");
        remakeRenderer(DecoderProbe::refusing(c.refused));
        Owned<pr::DX8Texture> texture(renderer->createTextureFromMemory(c.file->data(), c.file->size(), false));
        EXPECT_EQ(DecoderProbe::asked, c.asked);
        ASSERT_EQ(texture.get() != nullptr, c.made);
        if (!c.made)
            continue;
        // The image size is the file's own, even where the device rounds the surface up from 5 x
        // 3.
        EXPECT_EQ(texture->imageWidth(), c.file == &dds ? 8 : 5);
        EXPECT_EQ(texture->imageHeight(), c.file == &dds ? 8 : 3);
        D3DSURFACE_DESC level;
        ASSERT_EQ(texture->texture()->GetLevelDesc(0, &level), D3D_OK);
        EXPECT_EQ(level.Format, c.format);
        EXPECT_EQ(texture->surfaceWidth(), int32_t(level.Width));
    }
}

TEST_F(TextureTest, BindMakesItTheTextureOfStageZero)
{
    Owned<pr::DX8Texture> texture(renderer->createTexture(8, 8));
    ASSERT_NE(texture.get(), nullptr);
    texture->bind();
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(d3dx8_test::testDevice()->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(texture->texture()));
    // GetTexture adds a reference to what it returns.
    if (bound)
        bound->Release();
    // The device is shared by the tests and holds a reference to its bound texture, which would
    // otherwise live on after this one.
    d3dx8_test::testDevice()->SetTexture(0, nullptr);
}

TEST_F(TextureTest, FactoriesGiveNullForWhatIsNoImage)
{
    const char junk[] = "DDS";  // shorter than a signature
    EXPECT_EQ(renderer->createTextureFromMemory(junk, 3, false), nullptr);
    // No bytes at all must also end in null, not in a read through the null pointer.
    EXPECT_EQ(renderer->createTextureFromMemory(nullptr, 0, false), nullptr);
    EXPECT_EQ(renderer->createTexture(0, 16), nullptr);
    EXPECT_EQ(renderer->createVideoTexture(-1, 16), nullptr);
}

TEST_F(TextureTest, FromFileReadsThroughTheFileSystemAndMissingNamesGiveNull)
{
    writeFile("glyphs.png", std::string(reinterpret_cast<const char*>(pr::kSystemFontImage),
                                        pr::kSystemFontImageSize));
    // The bare name is enough, because SetUp made the test's folder the base path.
    Owned<pr::DX8Texture> texture(renderer->createTextureFromFile("glyphs.png", false));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->imageWidth(), 512);
    EXPECT_EQ(texture->surfaceHeight(), 512);

    // A file that exists but has no bytes gives null too, by another way than the missing one
    // below.
    writeFile("empty.png", "");
    EXPECT_EQ(renderer->createTextureFromFile("empty.png", false), nullptr);
    EXPECT_EQ(renderer->createTextureFromFile("no-such-picture.png", false), nullptr);
    EXPECT_NE(frameworkLog().find("file not found no-such-picture.png"), std::string::npos);
}

} // namespace
