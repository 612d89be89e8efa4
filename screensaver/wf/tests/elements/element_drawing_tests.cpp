// The sprite and movie elements on a started application with a real device
// under Wine: what they draw, read back from the device; the texel alpha
// behind a hit test; what the movie element writes into its texture.
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/ph/autorelease_pool.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/pr/animation.h"
#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/pr/dx8_texture.h"
#include "screensaver/wf/application/application.h"
#include "screensaver/wf/console/console.h"
#include "screensaver/wf/elements/movie_element.h"
#include "screensaver/wf/elements/sprite_element.h"
#include "screensaver/wf/tests/back_buffer_reader.h"
#include "screensaver/wf/tests/windows_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A windowed application started in a fresh folder, with its renderer and
// render context, torn down after the test.
class StartedApplication : public ::testing::Test {
protected:
    // The current folder and the log name are saved before startSystem, which changes the log
    // name. When an assertion here fails, the test body is skipped but TearDown still runs, so the
    // saved values are put back in that case too.
    void SetUp() override
    {
        folder_.write("app.ini", "[SYSTEM]\r\nWindowed=1\r\n");
        GetCurrentDirectoryA(MAX_PATH, previousFolder_);
        SetCurrentDirectoryA(windowsPath(folder_.path()).c_str());
        savedLogName_ = logFileName;
        app_ = std::make_unique<wf::Application>();
        app_->dataFolder = windowsPath(folder_.path());
        app_->requestedWidth = 200;
        app_->requestedHeight = 150;
        ASSERT_TRUE(app_->startSystem()) << "no device: " << app_->engine()->System_GetErrorText();
        ASSERT_NE(pr::DX8Renderer::instance(), nullptr);
        ph::FileSystem::instance()->setBasePath("");
    }
    void TearDown() override
    {
        // The application goes first, while the log name and current folder are still the ones it
        // ran with. The console outlives it and is reset afterwards, including its link to the
        // next responder.
        app_.reset();
        logFileName = savedLogName_;
        SetCurrentDirectoryA(previousFolder_);
        wf::Console& console = wf::Console::instance();
        console.pause();
        console.setVisible(false);
        console.setNextResponder(nullptr);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The colour at a point of the logical screen after the last frame.
    void pixelAt(const BackBuffer& picture, float x, float y, int& r, int& g, int& b) const
    {
        // Logical points are multiplied by the application's scale and cut to whole pixels: at a
        // scale of 2, (82, 52) reads pixel (164, 104).
        picture.pixel(static_cast<int32_t>(x * app_->scaleX), static_cast<int32_t>(y * app_->scaleY), r, g, b);
    }

    TempFolder folder_;
    char previousFolder_[MAX_PATH] = {};
    std::string savedLogName_;
    std::unique_ptr<wf::Application> app_;
};

struct Rgb {
    int r, g, b;
};

// Allows each channel to be off by 6, which leaves room for rounding in the blend: an expected 128
// accepts 122 to 134. The channels are judged separately, so a colour with one channel further off
// fails.
bool closeTo(const Rgb& seen, const Rgb& expected)
{
    return std::abs(seen.r - expected.r) <= 6 && std::abs(seen.g - expected.g) <= 6 &&
           std::abs(seen.b - expected.b) <= 6;
}

std::string text(const Rgb& colour)
{
    return std::to_string(colour.r) + "/" + std::to_string(colour.g) + "/" + std::to_string(colour.b);
}

// A 20 x 20 untextured sprite at (100, 60), stretched to twice its width: it
// covers x 80 to 120 and y 50 to 70 of the screen, the four corners in the
// element's colour with its opacity, over the black of the cleared frame.
TEST_F(StartedApplication, SpriteElementDrawsItsQuadAtTheScreenCornersInItsColour)
{
    // Each case gives its colour either to the element or to the animation, and the opacity to the
    // element. Over black the result is colour times alpha: 0x336699 at 0.5 gives 25/51/76, and
    // white with alpha 0x80 at full opacity gives 128 in each channel.
    struct Case {
        const char* what;
        float alpha;
        bool ownColour;
        uint32_t colour;
        Rgb inside;
    } const cases[] = {
        {"own colour, opaque", 1.0f, true, 0xFFFF0000u, {255, 0, 0}},
        {"sprite colour at half opacity", 0.5f, false, 0xFF336699u, {0x33 / 2, 0x66 / 2, 0x99 / 2}},
        {"own colour's alpha times the opacity", 1.0f, true, 0x80FFFFFFu, {128, 128, 128}},
        {"opacity 0.005 draws nothing", 0.005f, true, 0xFFFF0000u, {0, 0, 0}},
    };
    // The corner points lie 2 units inside the quad's edges and the outer points 3 units outside,
    // clear of the edges themselves. The corners also prove the stretch: unscaled, the quad would
    // span x 90 to 110 and miss both 82 and 118.
    const float insidePoints[][2] = {{82, 52}, {118, 52}, {118, 68}, {82, 68}, {100, 60}};
    const float outsidePoints[][2] = {{77, 60}, {123, 60}, {100, 47}, {100, 73}};
    for (const Case& c : cases) {
        auto* element = new wf::SpriteElement;
        auto* animation = new pr::Animation(nullptr, 0.0f, 0.0f, 0.0f, 20.0f, 20.0f);
        if (!c.ownColour)
            animation->setColour(c.colour);
        element->setAnimation(animation);
        // The element holds the animation from here on, as the tree holds the element after
        // addChild; the construction references are given back in both places.
        animation->release();
        if (c.ownColour)
            element->setColour(c.colour);
        element->setAlpha(c.alpha);
        element->setPosition(100.0f, 60.0f);
        element->setScale(2.0f, 1.0f);
        app_->addChild(element);
        element->release();

        app_->render();
        const BackBuffer picture(EngineHostStartup().direct3DDevice());
        // Fatal on failure, since no pixel can be read from an invalid picture.
        ASSERT_TRUE(picture.valid()) << c.what;
        for (const auto& point : insidePoints) {
            Rgb seen{};
            pixelAt(picture, point[0], point[1], seen.r, seen.g, seen.b);
            EXPECT_TRUE(closeTo(seen, c.inside))
                << c.what << " at " << point[0] << "," << point[1] << ": " << text(seen);
        }
        for (const auto& point : outsidePoints) {
            Rgb seen{};
            pixelAt(picture, point[0], point[1], seen.r, seen.g, seen.b);
            EXPECT_TRUE(closeTo(seen, {0, 0, 0})) << c.what << " at " << point[0] << "," << point[1] << ": "
                                                << text(seen);
        }
        // Ends with the iteration, so references autoreleased by the removal are dropped before
        // the next case adds its own sprite to the scene.
        ph::AutoreleasePool pool;
        app_->removeChild(element);
    }
}

// An 8 x 8 texture whose left half is opaque and right half transparent.
pr::DX8Texture* halfOpaqueTexture()
{
    // The caller receives the reference and has to give it back. Null when the renderer cannot
    // make the texture, which the test checks for.
    pr::DX8Texture* texture = pr::DX8Renderer::instance()->createTexture(8, 8);
    if (!texture)
        return nullptr;
    if (uint8_t* texels = texture->lock(0, 0, 0, 0, pr::Texture::kLockWrite)) {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // Rows lie lockedPitch bytes apart, which may be more than the 32 bytes that 8
                // texels need. The row offset is therefore added in bytes before the cast, and x
                // in texels after it. Both halves share one grey and differ in alpha alone, so a
                // different hit result can come only from the alpha.
                auto* texel = reinterpret_cast<uint32_t*>(texels + size_t(y) * texture->lockedPitch()) + x;
                *texel = x < 4 ? 0xFF808080u : 0x00808080u;
            }
        texture->unlock();
    }
    return texture;
}

TEST_F(StartedApplication, SpriteElementHitTestReadsTheTexelAlpha)
{
    // Adopting takes over the construction reference without adding another, so the pointer's end
    // releases the texture.
    ph::Pointer<pr::DX8Texture> texture(halfOpaqueTexture(), ph::adopt);
    ASSERT_TRUE(texture);
    ph::Pointer<wf::SpriteElement> element(new wf::SpriteElement, ph::adopt);
    auto* animation = new pr::Animation(texture.get(), 0.0f, 0.0f, 0.0f, 8.0f, 8.0f);
    element->setAnimation(animation);
    animation->release();
    element->setPosition(50.0f, 50.0f); // covers 46 to 54 both ways
    // The element is in no tree and no frame is rendered here, so its transform is brought up to
    // date by hand before the hit tests.
    element->updateTransform(1);

    // The box starts at 46, so x 47.5 falls in column 1 (opaque) and 52.5 in column 6
    // (transparent, as columns from 4 on are). x 54 would be column 8, one past the last, and 45
    // lies left of the box.
    const struct {
        const char* what;
        float x, y;
        bool hit;
    } cases[] = {
        {"opaque texel", 47.5f, 50.0f, true},
        {"first column", 46.0f, 49.0f, true},
        {"transparent texel", 52.5f, 50.0f, false},
        {"right edge: in the rectangle, past the texels", 54.0f, 50.0f, false},
        {"outside the box", 45.0f, 50.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(element->hitTest(c.x, c.y), c.hit) << c.what;
}

// The texture's texel at (x, y) as 0xAARRGGBB.
uint32_t texelOf(pr::VideoTexture& texture, int32_t x, int32_t y)
{
    // The cast relies on the movie's texture having been made by the DX8 renderer that the fixture
    // started.
    auto& dx8 = static_cast<pr::DX8Texture&>(texture);
    uint8_t* texels = dx8.lock(0, 0, 0, 0, pr::Texture::kLockRead);
    // The 0 returned for a failed lock is neither opaque black nor reddish, so a texture that
    // cannot be read fails the checks instead of passing them.
    if (!texels)
        return 0;
    const uint32_t texel = reinterpret_cast<const uint32_t*>(texels + size_t(y) * dx8.lockedPitch())[x];
    dx8.unlock();
    return texel;
}

// Every texel of the picture's area opaque black, the new texture's fill.
bool allBlack(pr::VideoTexture& texture, int32_t width, int32_t height)
{
    // Samples a grid with a step of 7, since each texel read locks the texture anew. For 64 x 48
    // that is 10 columns, 0 to 63, and 7 rows, 0 to 42. The grid misses the last row, so the far
    // corner is read separately.
    for (int32_t y = 0; y < height; y += 7)
        for (int32_t x = 0; x < width; x += 7)
            if (texelOf(texture, x, y) != 0xFF000000u)
                return false;
    return texelOf(texture, width - 1, height - 1) == 0xFF000000u;
}

// Accepts a range instead of pure red, because decoded video need not give exact colours.
// 0xFFF01010 passes with 240/16/16, while black fails on its red channel. Alpha is ignored.
bool reddish(uint32_t texel)
{
    return ((texel >> 16) & 0xFF) > 200 && ((texel >> 8) & 0xFF) < 60 && (texel & 0xFF) < 60;
}

// Reads the texture twice, after open and after one short update. Black before and red after shows
// that the update, and not the opening, brings in the picture.
TEST_F(StartedApplication, MovieTextureIsBlackUntilTheFirstPictureWhichShowsAtOnce)
{
    ph::Pointer<wf::MovieElement> movie(new wf::MovieElement, ph::adopt);
    movie->open(COLOURS_FIXTURE, "");
    ASSERT_TRUE(movie->loaded());
    ASSERT_NE(movie->texture(), nullptr);
    EXPECT_TRUE(allBlack(*movie->texture(), 64, 48)) << "a new texture is black";

    movie->update(0.02f); // within the first 1/25 s: the movie's first picture
    EXPECT_TRUE(reddish(texelOf(*movie->texture(), 32, 24))) << std::hex << texelOf(*movie->texture(), 32, 24);
    EXPECT_TRUE(reddish(texelOf(*movie->texture(), 63, 47))) << "the picture reaches its last texel";
}

// A clip of the fixture's size that hands out what it is given.
class ScriptedClip : public wf::VideoClip {
public:
    // The clip keeps its own reference to the picture, which may be null to play a clip with
    // nothing to show.
    explicit ScriptedClip(ph::Data<unsigned int>* picture) : picture_(picture) {}
    bool isOpen() override { return true; }
    wf::FrameSize frameSize() override { return {64, 48}; }
    bool isFinished() override { return false; }
    float duration() override { return -1.0f; }
    ph::Pointer<ph::Data<unsigned int>> frameAt(float) override
    {
        // Counts the requests and ignores the time asked for, so the same picture comes back on
        // each call.
        ++asked;
        return picture_;
    }

    int asked = 0;

private:
    ph::Pointer<ph::Data<unsigned int>> picture_;
};

TEST_F(StartedApplication, MovieUploadsNothingWithoutAWholePicture)
{
    // One element fewer than the clip's frame size calls for: 3071 instead of 64 * 48 = 3072.
    ph::Pointer<ph::Data<unsigned int>> shortPicture(new ph::Data<unsigned int>(64 * 48 - 1), ph::adopt);
    const struct {
        const char* what;
        ph::Data<unsigned int>* picture;
    } cases[] = {
        {"no picture", nullptr},
        {"a picture one texel short", shortPicture.get()},
    };
    for (const auto& c : cases) {
        ph::Pointer<ScriptedClip> clip(new ScriptedClip(c.picture), ph::adopt);
        // The factory ignores the stream and hands out the scripted clip. The test keeps its own
        // reference beside the element's, so the request count stays readable.
        ph::Pointer<wf::MovieElement> movie(new wf::MovieElement([&](ph::IInputStream*) -> wf::VideoClip* {
            clip->retain(); // the element's reference
            return clip.get();
        }), ph::adopt);
        movie->open(COLOURS_FIXTURE, "");
        ASSERT_NE(movie->texture(), nullptr) << c.what;
        // Makes sure the element uses the scripted clip and not one decoded from the fixture, or
        // the checks below would say nothing about missing pictures.
        ASSERT_EQ(movie->clip(), clip.get()) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(movie->update(0.1f)) << c.what;
        // One request per update shows that the element asked and then left the texture alone; a
        // texture that stayed black because nothing was asked would not pass.
        EXPECT_EQ(clip->asked, 3) << c.what;
        EXPECT_TRUE(allBlack(*movie->texture(), 64, 48)) << c.what;
    }
}

} // namespace
