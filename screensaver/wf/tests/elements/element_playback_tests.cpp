// The sprite and movie elements on the real engine under Wine (no device is
// needed for their geometry, hit tests and failure paths).
#include "screensaver/engine/qtm.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/pr/animation.h"
#include "screensaver/wf/console/console.h"
#include "screensaver/wf/elements/movie_element.h"
#include "screensaver/wf/elements/sprite_element.h"
#include "screensaver/wf/tests/picture_counting_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Keeps an engine reference for the length of each test: taken before the body and released after
// it, so elements held by locals of the body are gone before the engine is let go.
class ElementTest : public ::testing::Test {
protected:
    void SetUp() override { engine = QTM::create(); }
    void TearDown() override { engine->Release(); }

    QTM* engine = nullptr;
};

// A clip that opens with a picture size and hands out nothing.
class SizedClip : public wf::VideoClip {
public:
    explicit SizedClip(wf::FrameSize size, bool open = true) : size_(size), open_(open) {}
    bool isOpen() override { return open_; }
    wf::FrameSize frameSize() override { return size_; }
    bool isFinished() override { return false; }
    float duration() override { return -1.0f; }
    ph::Pointer<ph::Data<unsigned int>> frameAt(float) override { return {}; }

private:
    wf::FrameSize size_;
    bool open_;
};

// An element showing an untextured 100 x 50 sprite, anchored at its centre.
ph::Pointer<wf::SpriteElement> spriteElement()
{
    ph::Pointer<wf::SpriteElement> element(new wf::SpriteElement, ph::adopt);
    auto* animation = new pr::Animation(nullptr, 0.0f, 0.0f, 0.0f, 100.0f, 50.0f);
    element->setAnimation(animation);
    // Drops the reference that came with new. The element holds its own, since the tests still
    // reach the animation through the element afterwards.
    animation->release();
    return element;
}

TEST_F(ElementTest, SpriteElementTakesTheHotSpotAsAnchor)
{
    auto element = spriteElement();
    EXPECT_FLOAT_EQ(element->anchor().x, 50.0f);
    EXPECT_FLOAT_EQ(element->anchor().y, 25.0f);
    // Anchor and hot spot stay equal in both directions: setting the anchor moves the animation's
    // hot spot as well. No updateTransform has run yet, so the transform must still be marked
    // dirty.
    element->setAnchor(10.0f, 5.0f);
    EXPECT_FLOAT_EQ(element->animation()->hotSpotX(), 10.0f);
    EXPECT_FLOAT_EQ(element->animation()->hotSpotY(), 5.0f);
    EXPECT_TRUE(element->transformDirty());
}

TEST_F(ElementTest, SpriteElementBoundsAndHitTests)
{
    auto upright = spriteElement();
    upright->setPosition(200.0f, 100.0f);
    // Position and rotation reach the bounds and hit tests through updateTransform, so it comes
    // before the checks. With the anchor 50, 25 placed at 200, 100 the left edge is 200 - 50 = 150
    // and the top 100 - 25 = 75.
    upright->updateTransform(1);
    EXPECT_FLOAT_EQ(upright->screenBounds().x, 150.0f);
    EXPECT_FLOAT_EQ(upright->screenBounds().y, 75.0f);
    EXPECT_FLOAT_EQ(upright->screenBounds().w, 100.0f);
    EXPECT_FLOAT_EQ(upright->screenBounds().h, 50.0f);
    EXPECT_FLOAT_EQ(upright->localBounds().w, 100.0f);

    // The edges belong to the sprite: 150, 75 and 250, 125 are opposite corners and still hit,
    // while half a unit past the right edge or one unit before the left edge misses.
    struct Case {
        float x, y;
        bool hit;
    } uprightCases[] = {
        {200, 100, true}, {150, 75, true}, {250, 125, true}, {250.5f, 100, false}, {149, 100, false},
    };
    for (const Case& c : uprightCases)
        EXPECT_EQ(upright->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // Turned by 45 degrees: the box grows, and its corners are not on the sprite.
    auto turned = spriteElement();
    turned->setPosition(200.0f, 100.0f);
    turned->setRotation(0.78539816f);
    turned->updateTransform(1);
    // A rectangle turned by 45 degrees spans (width + height) * cos 45 in both directions: 150 *
    // 0.7071 = 106.07, so half of it is 53.03.
    const float half = (100.0f + 50.0f) * std::sqrt(0.5f) / 2.0f;
    EXPECT_NEAR(turned->screenBounds().w, 2 * half, 1e-3f);
    EXPECT_TRUE(turned->hitTest(200.0f, 100.0f));
    // The point is 147.97, 47.97, one unit in from the corner of the box. A test against the box
    // alone would accept it, so the hit test has to follow the turned sprite.
    EXPECT_FALSE(turned->hitTest(200.0f - half + 1.0f, 100.0f - half + 1.0f)) << "inside the box, off the sprite";

    // Scaled to nothing: no point is on it, and nothing divides by zero.
    auto flat = spriteElement();
    flat->setScale(0.0f, 1.0f);
    flat->updateTransform(1);
    EXPECT_FALSE(flat->hitTest(0.0f, 0.0f));
}

TEST_F(ElementTest, SpriteElementEntirelyAtNegativeCoordinates)
{
    auto element = spriteElement();
    element->setPosition(-300.0f, -200.0f);
    element->updateTransform(1);
    // -300 - 50 = -350 and -200 - 25 = -225: the whole sprite lies left of and above the origin,
    // where zero must not act as a limit.
    EXPECT_FLOAT_EQ(element->screenBounds().x, -350.0f);
    EXPECT_FLOAT_EQ(element->screenBounds().y, -225.0f);
    EXPECT_TRUE(element->hitTest(-300.0f, -200.0f));
}

TEST_F(ElementTest, OwnColourAndTheUpdateContract)
{
    auto element = spriteElement();
    element->setColour(0x80FF0000u);
    EXPECT_TRUE(element->spriteFlags() & wf::SpriteElement::kUseOwnColour);
    EXPECT_EQ(element->colour(), 0x80FF0000u);
    // The answer of update tells whether the element goes on: true while it runs, false once it
    // has been marked finished.
    EXPECT_TRUE(element->update(0.1f));
    element->setFinished(true);
    EXPECT_FALSE(element->update(0.1f));
}

TEST_F(ElementTest, MovieElementFailuresLeaveItEmpty)
{
    TempFolder folder;
    folder.write("not-a-movie.ogv", std::string(5000, 'x'));
    ph::FileSystem::instance()->setBasePath(folder.path());
    // Two ways to fail, no file at all and a file of 5000 letters that is no movie, have to end in
    // the same empty state. The path is still stored, and update still answers true, so a failed
    // movie does not count as finished.
    for (const char* name : {"missing.ogv", "not-a-movie.ogv"}) {
        ph::Pointer<wf::MovieElement> movie(new wf::MovieElement, ph::adopt);
        movie->open(name, "");
        EXPECT_FALSE(movie->loaded()) << name;
        EXPECT_EQ(movie->clip(), nullptr) << name;
        EXPECT_EQ(movie->texture(), nullptr) << name;
        EXPECT_FALSE(movie->hasPicture()) << name;
        EXPECT_TRUE(movie->update(0.5f)) << name;
        movie->updateTransform(1);
        movie->drawContent(); // nothing to draw, and no crash
        EXPECT_EQ(movie->path(), name);
    }
    // The file system is a shared instance, so the temporary folder must not stay its base path
    // for later tests.
    ph::FileSystem::instance()->setBasePath("");
}

TEST_F(ElementTest, MovieElementOpensOnceAndRunsItsClock)
{
    ph::FileSystem::instance()->setBasePath("");
    ph::Pointer<PictureCountingClip> pictures;
    ph::Pointer<wf::MovieElement> movie(new wf::MovieElement(countingTheoraClips(pictures)), ph::adopt);
    movie->open(COLOURS_FIXTURE, "second");
    ASSERT_TRUE(movie->loaded());
    ASSERT_TRUE(pictures);
    EXPECT_EQ(movie->clip(), pictures.get());
    ASSERT_TRUE(movie->hasPicture());
    EXPECT_EQ(movie->pictureSize().width, 64);
    EXPECT_EQ(movie->pictureSize().height, 48);
    EXPECT_FLOAT_EQ(movie->anchor().x, 32.0f);
    EXPECT_FLOAT_EQ(movie->anchor().y, 24.0f);
    EXPECT_EQ(movie->texture(), nullptr) << "no renderer here: the sprite has no texture";
    wf::VideoClip* clip = movie->clip();

    movie->open("other.ogv", "");
    EXPECT_EQ(movie->clip(), clip) << "an open element keeps its movie";
    EXPECT_EQ(pictures.get(), clip) << "no other clip was made";
    EXPECT_EQ(movie->path(), "other.ogv");

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(movie->update(0.1f));
    EXPECT_NEAR(movie->playbackTime(), 0.5f, 1e-4f);
    EXPECT_EQ(pictures->picturesHandedOut, 5u) << "without a texture the clip still runs with the clock";
    EXPECT_EQ(pictures->lastPictureNumber, 12);
}

// The element plays what its clip maker makes: the sprite takes the clip's
// picture size, and a maker that makes nothing, or a clip that did not open,
// leaves the element empty.
TEST_F(ElementTest, MovieElementPlaysTheClipItsMakerMakes)
{
    ph::FileSystem::instance()->setBasePath("");
    const struct {
        const char* what;
        std::function<wf::VideoClip*()> make;
        bool loaded;
        int32_t width;
    } cases[] = {
        {"a clip of its own size", [] { return new SizedClip({128, 40}); }, true, 128},
        {"no clip", [] { return static_cast<wf::VideoClip*>(nullptr); }, false, 0},
        {"a clip that did not open", [] { return new SizedClip({0, 0}, false); }, false, 0},
    };
    for (const auto& c : cases) {
        int made = 0;
        ph::Pointer<wf::MovieElement> movie(new wf::MovieElement([&](ph::IInputStream* stream) {
            EXPECT_NE(stream, nullptr) << c.what;
            ++made;
            return c.make();
        }), ph::adopt);
        movie->open(COLOURS_FIXTURE, "");
        EXPECT_EQ(made, 1) << c.what;
        EXPECT_EQ(movie->loaded(), c.loaded) << c.what;
        EXPECT_EQ(movie->hasPicture(), c.loaded) << c.what;
        EXPECT_EQ(movie->pictureSize().width, c.width) << c.what;
        EXPECT_EQ(movie->clip() != nullptr, c.loaded) << c.what;
        EXPECT_TRUE(movie->update(0.1f)) << c.what;
    }
}

// The element's own warning is a warning-level message: it reaches the log
// (and the console, which shows every log message) only when the verbosity
// allows warnings.
TEST_F(ElementTest, AMissingMovieIsReportedAsAWarning)
{
    if (!loggingInitialised())
        logFileName = (std::filesystem::temp_directory_path() / "element-tests.log").generic_string();
    wf::Console& console = wf::Console::instance();
    const int savedVerbosity = logVerbosity;
    ph::FileSystem::instance()->setBasePath("");
    for (int verbosity : {LogError, LogWarning}) {
        logVerbosity = verbosity;
        // front() is the newest line. The marker takes that place first, so a warning left from an
        // earlier pass or test cannot pass for a new one; at LogError the marker has to stay in
        // front.
        console.buffer().addText("-");
        ph::Pointer<wf::MovieElement> movie(new wf::MovieElement, ph::adopt);
        movie->open("no-such-movie.ogv", "");
        const bool warned = console.buffer().lines().front() == "Can't open movie file: no-such-movie.ogv";
        EXPECT_EQ(warned, verbosity >= LogWarning) << "verbosity " << verbosity << ", last line "
                                                   << console.buffer().lines().front();
    }
    logVerbosity = savedVerbosity;
}

TEST_F(ElementTest, MovieElementIsHitByItsRectangle)
{
    ph::Pointer<wf::MovieElement> movie(new wf::MovieElement, ph::adopt);
    // The flag is set from construction on, before any movie is opened.
    EXPECT_TRUE(movie->spriteFlags() & wf::SpriteElement::kRectangleHitOnly);
    EXPECT_TRUE(movie->update(1.0f)) << "a movie element never finishes";
    EXPECT_FLOAT_EQ(movie->playbackTime(), 0.0f) << "an empty element's clock stands still";
}

} // namespace
