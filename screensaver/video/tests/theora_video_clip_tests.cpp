#include "screensaver/video/tests/fixtures.h"
#include "screensaver/video/video_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const char* const kChanging = "changing_48x32_250.ogv"; // 250 pictures, 25/1, 48x32

int frameNumberOf(const ph::Pointer<ph::Data<unsigned int>>& picture)
{
    return picture ? static_cast<wf::VideoFrame*>(picture.get())->frameNumber : -1;
}

struct OpenCase {
    const char* file;
    bool open;
    int width, height;
};

class ClipOpeningTest : public testing::TestWithParam<OpenCase> {};

TEST_P(ClipOpeningTest, FindsTheTheoraStreamAndItsPictureSize)
{
    const OpenCase& c = GetParam();
    auto clip = openFixture(c.file);
    EXPECT_EQ(clip->isOpen(), c.open);
    EXPECT_EQ(clip->frameSize().width, c.width);
    EXPECT_EQ(clip->frameSize().height, c.height);
    if (!c.open) {
        EXPECT_EQ(frameNumberOf(clip->frameAt(0.5f)), -1);
        EXPECT_EQ(clip->duration(), -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ClipOpeningTest, testing::Values(
    OpenCase{kChanging, true, 48, 32},
    OpenCase{"vorbis_then_theora.ogv", true, 32, 16},
    OpenCase{"repeating_34x20.ogv", true, 34, 20},
    OpenCase{"vorbis_only.ogg", false, 0, 0},
    OpenCase{"no_such_file.ogv", false, 0, 0}));

// Plays the movie a picture period at a time and checks every picture against
// ffmpeg's decode of the same file, then the duration (by default one frame
// period for every picture of the reference).
void expectEveryPictureMatchesReference(const std::string& movie, const std::string& reference,
                                        float duration = -1.0f)
{
    auto clip = openFixture(movie);
    ASSERT_TRUE(clip->isOpen());
    const std::vector<uint32_t> sums = referenceChecksums(reference);
    ASSERT_FALSE(sums.empty());
    const wf::FrameSize size = clip->frameSize();
    // Picture 0 is never handed out by time.
    for (size_t index = 1; index < sums.size(); ++index) {
        auto picture = clip->frameAt((index + 0.5f) / 25.0f);
        ASSERT_TRUE(picture) << movie << " picture " << index;
        ASSERT_EQ(frameNumberOf(picture), static_cast<int>(index));
        ASSERT_EQ(picture->count, static_cast<uint32_t>(size.width * size.height));
        EXPECT_EQ(yuv420Checksum(*picture, size.width, size.height), sums[index]) << movie << " picture " << index;
    }
    // Past the last picture the end is found and the duration known.
    if (duration < 0)
        duration = sums.size() / 25.0f;
    clip->frameAt(duration);
    EXPECT_TRUE(clip->isFinished());
    EXPECT_FLOAT_EQ(clip->duration(), duration);
}

TEST(ClipPicturesTest, EveryPictureMatchesAnIndependentDecode)
{
    expectEveryPictureMatchesReference(kChanging, "changing_48x32_250.framecrc");
    // Audio pages before and between the video pages are dropped; its last
    // pictures repeat, so the 0.8 s movie ends past the last coded one.
    expectEveryPictureMatchesReference("vorbis_then_theora.ogv", "vorbis_then_theora.framecrc", 0.8f);
    // Empty packets repeat the picture before them for their own period
    // (9 of these 13 frames); the encoder padded this frame to 48x32.
    expectEveryPictureMatchesReference("repeating_34x20.ogv", "repeating_34x20.framecrc");
}

struct TimingStep {
    float time;
    int expectedPicture; // -1: no picture
};

TEST(ClipTimingTest, PictureIndexFollowsTheClockAt25PerSecond)
{
    auto clip = openFixture(kChanging);
    const TimingStep steps[] = {
        {0.03f, -1}, // index 0 is never handed out
        {0.05f, 1},
        {0.07f, -1}, // same index as last time
        {0.09f, 2},
        {0.41f, 10}, // skipping ahead within the decoded pictures
        {0.10f, 2},  // back again
        {1.0f, -1},  // beyond the decoded pictures: nothing, but decoding catches up
        {1.05f, 26},
        {-0.5f, -1}, // negative time: an index far out of range
        {std::nanf(""), -1},
        {1e30f, -1},
    };
    for (const TimingStep& step : steps)
        EXPECT_EQ(frameNumberOf(clip->frameAt(step.time)), step.expectedPicture) << "time " << step.time;
}

TEST(ClipTimingTest, DecodesTenPicturesAheadAtConstruction)
{
    auto clip = openFixture(kChanging);
    EXPECT_EQ(clip->keptPictureCount(), 11u);
    EXPECT_FALSE(clip->isFinished());
    EXPECT_EQ(clip->duration(), -1.0f);
    // Picture 11 exists, picture 12 is not decoded yet: the caller gets
    // nothing for it, and the same index asked again stays nothing.
    EXPECT_EQ(frameNumberOf(clip->frameAt(11.5f / 25)), -1);
    EXPECT_EQ(frameNumberOf(clip->frameAt(11.6f / 25)), -1);
    EXPECT_EQ(frameNumberOf(clip->frameAt(12.5f / 25)), 12);
}

TEST(ClipTimingTest, DurationIsKnownAtTheEndAndTheClockWrapsOnce)
{
    auto clip = openFixture(kChanging);
    for (float t = 0.1f; !clip->isFinished() && t < 20; t += 0.1f)
        clip->frameAt(t);
    ASSERT_TRUE(clip->isFinished());
    EXPECT_EQ(clip->duration(), 10.0f);
    EXPECT_EQ(frameNumberOf(clip->frameAt(10.5f)), 12);
    EXPECT_EQ(frameNumberOf(clip->frameAt(9.98f)), 249);
    EXPECT_EQ(frameNumberOf(clip->frameAt(10.05f)), 1);
    // Wrapped once only: 25 s is 15 s after one wrap, past the last picture.
    EXPECT_EQ(frameNumberOf(clip->frameAt(25.0f)), -1);
}

// The clip must hand out exactly what a clip keeping every picture would:
// the same calls give a picture, and the same picture. A window larger than
// the movie is that clip.
TEST(ClipWindowTest, SmallWindowsAnswerLikeKeepingEveryPicture)
{
    const std::vector<char> bytes = fixtureBytes(kChanging);
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    std::mt19937 random(1234);
    std::vector<float> times;
    // Steady play over two loops, then jumps anywhere, backwards included.
    for (float t = 0; t < 21; t += 0.04f)
        times.push_back(t < 10 ? t : std::fmod(t, 10.0f));
    std::uniform_real_distribution<float> anywhere(-0.2f, 22.0f);
    for (int i = 0; i < 150; ++i)
        times.push_back(anywhere(random));
    for (float t = 0; t < 5; t += 0.3f)
        times.push_back(t);

    auto everything = openClip(bytes, 1000);
    struct Windowed {
        ph::Pointer<wf::TheoraVideoClip> clip;
        size_t window;
    };
    std::vector<Windowed> windowed;
    for (size_t window : {size_t(1), size_t(3), wf::TheoraVideoClip::DefaultWindowPictures})
        windowed.push_back({openClip(bytes, window), window});
    for (size_t i = 0; i < times.size(); ++i) {
        auto expected = everything->frameAt(times[i]);
        if (expected) {
            ASSERT_EQ(yuv420Checksum(*expected, 48, 32), sums[frameNumberOf(expected)]);
        }
        for (auto& w : windowed) {
            auto picture = w.clip->frameAt(times[i]);
            ASSERT_EQ(frameNumberOf(picture), frameNumberOf(expected)) << "window " << w.window << " call " << i;
            if (picture) {
                ASSERT_EQ(yuv420Checksum(*picture, 48, 32), sums[frameNumberOf(picture)]) << "call " << i;
            }
            ASSERT_LE(w.clip->keptPictureCount(), w.window);
            ASSERT_EQ(w.clip->isFinished(), everything->isFinished());
            ASSERT_EQ(w.clip->duration(), everything->duration());
        }
    }
    EXPECT_TRUE(everything->isFinished());
}

TEST(ClipInputTest, ReadsInBlocksAndKeepsTheTailOfStreamsThatRefuseShortReads)
{
    std::vector<char> bytes = fixtureBytes(kChanging);
    ASSERT_NE(bytes.size() % wf::TheoraVideoClip::ReadBlockBytes, 0u);
    ph::Pointer<BytesStream> stream(new BytesStream(bytes, true), ph::adopt);
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(stream.get()), ph::adopt);
    for (float t = 0.1f; !clip->isFinished() && t < 20; t += 0.1f)
        clip->frameAt(t);
    EXPECT_EQ(clip->duration(), 10.0f); // the last, short block was read too
    EXPECT_LE(stream->reads, static_cast<int>(bytes.size() / wf::TheoraVideoClip::ReadBlockBytes) + 2);
}

struct CutCase {
    const char* name;
    size_t keep; // bytes kept from the start; 0 means a fraction below
    double fraction;
};

class ClipTruncationTest : public testing::TestWithParam<CutCase> {};

TEST_P(ClipTruncationTest, CutFilesGiveFewerPicturesAndNeverCrash)
{
    const CutCase& c = GetParam();
    std::vector<char> bytes = fixtureBytes(kChanging);
    const size_t keep = c.keep ? c.keep : static_cast<size_t>(bytes.size() * c.fraction);
    bytes.resize(std::min(keep, bytes.size()));
    auto clip = openClip(bytes, 3);
    int pictures = 0;
    for (float t = 0.02f; t < 25; t += 0.04f)
        pictures += clip->frameAt(t) ? 1 : 0;
    EXPECT_LT(pictures, 249 * 2);
    if (clip->isFinished() && clip->duration() > 0) {
        EXPECT_LT(clip->duration(), 10.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, ClipTruncationTest, testing::Values(
    CutCase{"empty", 1, 0}, CutCase{"insideFirstPage", 30, 0}, CutCase{"afterFirstPage", 100, 0},
    CutCase{"insideHeaders", 2000, 0}, CutCase{"aQuarter", 0, 0.25}, CutCase{"half", 0, 0.5},
    CutCase{"allButOneByte", 0, 0.9999}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(ClipTruncationTest, InputCutInsideTheHeadersGivesNoPicture)
{
    std::vector<char> bytes = fixtureBytes(kChanging);
    bytes.resize(2000); // the setup header is about 2.5 KB into the file
    auto clip = openClip(bytes);
    EXPECT_TRUE(clip->isOpen());
    for (float t = 0.05f; t < 3; t += 0.04f)
        ASSERT_FALSE(clip->frameAt(t));
}

TEST(ClipInputTest, CorruptBytesInTheMiddleAreSkipped)
{
    std::vector<char> bytes = fixtureBytes(kChanging);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 300; ++i)
        bytes[i] = static_cast<char>(i * 7);
    auto clip = openClip(bytes);
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    int firstMismatch = 0;
    for (int index = 1; index < 250 && !firstMismatch; ++index) {
        auto picture = clip->frameAt((index + 0.5f) / 25);
        if (!picture || yuv420Checksum(*picture, 48, 32) != sums[index])
            firstMismatch = index;
    }
    // The pictures before the damage decode exactly (the first keyframe fills
    // a good part of the first half of the file); only the packets of the
    // damaged page are lost, the pages after it are found again.
    EXPECT_GT(firstMismatch, 80);
    for (float t = 5; t < 10 && !clip->isFinished(); t += 0.1f)
        clip->frameAt(t);
    EXPECT_TRUE(clip->isFinished());
    EXPECT_GE(clip->duration(), 9.0f); // one page holds 25 pictures
    EXPECT_LT(clip->duration(), 10.0f);
}

} // namespace
