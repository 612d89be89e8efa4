#include "screensaver/video/tests/fixtures.h"
#include "screensaver/video/tests/forwarding_clip.h"
#include "screensaver/video/tests/ogg_page_checksums.h"
#include "screensaver/video/video_frame.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kChanging = "changing_48x32_250.ogv"; // 250 pictures, 25/1, 48x32

// The movie with three more beginning-of-stream pages of the video's serial
// number right after the first, each holding a copy of the first picture's
// packet. Playback drops them, however often the movie is read.
std::vector<char> withRepeatedOpeningPages(const std::vector<char>& bytes)
{
    const Demuxed movie = demuxFirstStream(bytes);
    if (movie.packets.size() < 4)
        return {};
    std::vector<unsigned char> picture = movie.packets[3];
    std::vector<char> result(bytes.begin(), bytes.begin() + movie.firstPageBytes);
    for (int copy = 0; copy < 3; ++copy) {
        // A new stream state each time: libogg ends a beginning-of-stream
        // page after its first packet.
        ogg_stream_state stream;
        ogg_stream_init(&stream, movie.serial);
        ogg_packet packet = {};
        packet.packet = picture.data();
        packet.bytes = static_cast<long>(picture.size());
        packet.b_o_s = 1;
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        if (ogg_stream_flush(&stream, &page)) {
            result.insert(result.end(), page.header, page.header + page.header_len);
            result.insert(result.end(), page.body, page.body + page.body_len);
        }
        ogg_stream_clear(&stream);
    }
    result.insert(result.end(), bytes.begin() + movie.firstPageBytes, bytes.end());
    return result;
}

// The movie again with the packet of its first picture (its keyframe) left
// out, or emptied (an empty packet repeats the picture before it, and there
// is none): the movie then starts on a picture coded against one it does
// not have.
std::vector<char> withoutFirstKeyframe(const std::vector<char>& bytes, bool emptied)
{
    const Demuxed movie = demuxFirstStream(bytes);
    if (movie.packets.size() < 5)
        return {};
    std::vector<char> result;
    ogg_stream_state stream;
    ogg_stream_init(&stream, movie.serial);
    auto takePages = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            result.insert(result.end(), page.header, page.header + page.header_len);
            result.insert(result.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_int64_t number = 0;
    for (size_t i = 0; i < movie.packets.size(); ++i) {
        std::vector<unsigned char> data = movie.packets[i];
        if (i == 3 && !emptied)
            continue;
        if (i == 3)
            data.clear();
        ogg_packet packet = {};
        packet.packet = data.data();
        packet.bytes = static_cast<long>(data.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == movie.packets.size();
        packet.granulepos = i < 3 ? 0 : number;
        packet.packetno = number++;
        ogg_stream_packetin(&stream, &packet);
        // Headers on pages of their own, as an encoder writes them.
        takePages(i < 3);
    }
    takePages(true);
    ogg_stream_clear(&stream);
    return result;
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
        EXPECT_EQ(wf::frameNumberOf(clip->frameAt(0.5f).get()), -1);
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
    for (size_t index = 0; index < sums.size(); ++index) {
        auto picture = clip->frameAt((index + 0.5f) / 25.0f);
        ASSERT_TRUE(picture) << movie << " picture " << index;
        ASSERT_EQ(wf::frameNumberOf(picture.get()), static_cast<int>(index));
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

// The decoder's buffers follow the coded frame a header claims, which may
// lie far beyond the picture inside it: a 48 x 32 picture in a frame of 48 x
// 880 672 would make the decoder allocate and scan 42 million pixels a picture.
TEST(ClipOpeningTest, RefusesACodedFrameBeyondTheBound)
{
    struct Case {
        const char* what;
        uint16_t frameMacroblocksHigh;
        bool opens;
    };
    const Case cases[] = {
        {"the frame as encoded (48 x 32)", 2, true},
        {"a frame twice the picture's height", 4, true},
        {"a frame of 48 x 880 672", 55042, false},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = fixtureBytes("changing_48x32_250.ogv");
        const auto header = std::search(bytes.begin(), bytes.end(), std::begin("\x80theora"),
                                        std::end("\x80theora") - 1);
        ASSERT_NE(header, bytes.end());
        // The identification header: "\x80theora", the version (3 bytes), the
        // frame's width and height in macroblocks (16 bits each, big-endian).
        const size_t height = size_t(header - bytes.begin()) + 7 + 5;
        bytes[height] = char(c.frameMacroblocksHigh >> 8);
        bytes[height + 1] = char(c.frameMacroblocksHigh & 0xFF);
        mendOggPageChecksums(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        auto clip = openClip(bytes);
        EXPECT_EQ(clip->isOpen(), c.opens) << c.what;
        if (c.opens)
            EXPECT_EQ(clip->frameSize().height, 32) << c.what;
    }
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
    // Calls at this time until the picture comes (nothing before it): more
    // than one where decoding to it takes more than one call's bound.
    int calls = 1;
};

TEST(ClipTimingTest, PictureIndexFollowsTheClockAt25PerSecond)
{
    auto clip = openFixture(kChanging);
    const TimingStep steps[] = {
        {0.0f, 0},   // the first call shows the first picture at once
        {0.03f, -1}, // same index as last time
        {0.05f, 1},
        {0.07f, -1},
        {0.09f, 2},
        {0.41f, 10}, // skipping ahead within the decoded pictures
        {0.10f, 2},  // back again
        {0.01f, 0},  // back to the start: the first picture again
        {1.0f, -1},  // beyond the decoded pictures: nothing, but decoding catches up
        // Pictures 11 to 20 wait in the read-ahead behind the clock: the
        // first call decodes them, the second 21 to 26.
        {1.05f, 26, 2},
        {-0.5f, -1}, // negative time: an index far out of range
        {std::nanf(""), 0}, // NaN and times beyond any index convert to index 0
        {1e30f, -1},
    };
    for (const TimingStep& step : steps) {
        for (int call = 1; call < step.calls; ++call)
            EXPECT_EQ(wf::frameNumberOf(clip->frameAt(step.time).get()), -1) << "time " << step.time << " call " << call;
        EXPECT_EQ(wf::frameNumberOf(clip->frameAt(step.time).get()), step.expectedPicture) << "time " << step.time;
    }
}

TEST(ClipTimingTest, DecodesTenPicturesAheadAtConstruction)
{
    // Pictures 0 to 10 are read at once: picture 10 comes as soon as the
    // eleven decodes it needs are done, on the second call (ten a call).
    auto first = openFixture(kChanging);
    EXPECT_EQ(wf::frameNumberOf(first->frameAt(10.5f / 25).get()), -1);
    EXPECT_EQ(wf::frameNumberOf(first->frameAt(10.6f / 25).get()), 10);
    auto clip = openFixture(kChanging);
    EXPECT_FALSE(clip->isFinished());
    EXPECT_EQ(clip->duration(), -1.0f);
    // Picture 11 exists, picture 12 is not decoded yet: the caller gets
    // nothing for it, and the same index asked again stays nothing.
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(11.5f / 25).get()), -1);
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(11.6f / 25).get()), -1);
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(12.5f / 25).get()), 12);
}

TEST(ClipTimingTest, DurationIsKnownAtTheEndAndTheClockWrapsOnce)
{
    auto clip = openFixture(kChanging);
    for (float t = 0.1f; !clip->isFinished() && t < 20; t += 0.1f)
        clip->frameAt(t);
    ASSERT_TRUE(clip->isFinished());
    EXPECT_EQ(clip->duration(), 10.0f);
    // 10.5 s is 0.5 s into the movie: thirteen pictures decoded anew, ten on
    // the first call, three on the second.
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(10.5f).get()), -1);
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(10.5f).get()), 12);
    // On to the last picture: 237 more, ten a call.
    for (int call = 1; call < 24; ++call)
        ASSERT_EQ(wf::frameNumberOf(clip->frameAt(9.98f).get()), -1) << "call " << call;
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(9.98f).get()), 249);
    // The wrap shows the first picture for its own period, not the last one
    // a period longer.
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(10.01f).get()), 0);
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(10.03f).get()), -1);
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(10.05f).get()), 1);
    // Wrapped once only: 25 s is 15 s after one wrap, past the last picture.
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(25.0f).get()), -1);
}

// A clip that has played its first pass to the end, then the clock to
// picture `at` of the next pass.
ph::Pointer<wf::TheoraVideoClip> playedIntoSecondPass(int at)
{
    auto clip = openFixture(kChanging);
    for (float t = 0.02f; !clip->isFinished() && t < 20; t += 0.04f)
        clip->frameAt(t);
    for (int index = 0; index <= at; ++index)
        clip->frameAt(10.0f + (index + 0.5f) / 25);
    return clip;
}

// However far the clock jumps, one call decodes at most ten pictures: after
// a stall or a jump back the clip catches up over the following calls and
// shows nothing meanwhile, then the clock's picture. The clock may go on
// while it catches up.
struct CatchUpCase {
    const char* name;
    int from;          // the picture shown before the jump
    int to;            // the picture the clock jumps to
    int step;          // pictures the clock moves on by each call after the jump
    int expectedCalls; // calls from the jump until a picture comes
    int expectedPicture;
};

class ClipCatchUpTest : public testing::TestWithParam<CatchUpCase> {};

TEST_P(ClipCatchUpTest, DecodesTenPicturesACallUntilTheClockIsReached)
{
    const CatchUpCase& c = GetParam();
    auto clip = playedIntoSecondPass(c.from);
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    int index = c.to;
    ph::Pointer<ph::Data<unsigned int>> picture;
    int calls = 0;
    while (!picture && calls < 100) {
        picture = clip->frameAt(10.0f + (index + 0.5f) / 25);
        ++calls;
        if (!picture)
            index += c.step;
    }
    EXPECT_EQ(calls, c.expectedCalls);
    ASSERT_EQ(wf::frameNumberOf(picture.get()), c.expectedPicture);
    EXPECT_EQ(yuv420Checksum(*picture, 48, 32), sums[c.expectedPicture]);
    // Caught up, each new index costs one picture again.
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(10.0f + (index + 1.5f) / 25).get()), index + 1);
}

INSTANTIATE_TEST_SUITE_P(Jumps, ClipCatchUpTest, testing::Values(
    // Five seconds stalled: pictures 21 to 145, ten a call.
    CatchUpCase{"stallOfFiveSeconds", 20, 145, 0, 13, 145},
    // Back from 200 to 100: the pass starts over and decodes 0 to 100.
    CatchUpCase{"jumpBack", 200, 100, 0, 11, 100},
    // The clock goes on a picture a call meanwhile: call k asks for picture
    // 144 + k with 20 + 10k decoded, so they meet on call 14, at 158.
    CatchUpCase{"clockGoesOn", 20, 145, 1, 14, 158},
    // Within the bound: at once.
    CatchUpCase{"tenAhead", 20, 30, 0, 1, 30}),
    [](const testing::TestParamInfo<CatchUpCase>& info) { return std::string(info.param.name); });

// Lent rows read the decoder's planes: a call into the clip while they are
// lent gets nothing, so the picture cannot change under them.
TEST(ClipLendingTest, RowsKeepTheirPictureWhileTheClipIsCalledFromTheirUse)
{
    auto clip = openFixture(kChanging);
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    int lentNumber = -1;
    uint32_t sum = 0;
    const bool lent = clip->lendPictureAt(5.5f / 25, [&](const ph::YCbCrRows& rows, int32_t number) {
        EXPECT_FALSE(clip->frameAt(8.5f / 25)) << "a picture while the rows are lent";
        EXPECT_FALSE(clip->lendPictureAt(9.5f / 25, [](const ph::YCbCrRows&, int32_t) {}));
        ph::Data<unsigned int> words(48 * 32);
        std::vector<uint32_t> scratch(48);
        for (uint32_t y = 0; y < rows.height(); ++y)
            std::memcpy(words.elements + y * 48, rows.row(y, scratch.data()), 48 * sizeof(uint32_t));
        lentNumber = number;
        sum = yuv420Checksum(words, 48, 32);
    });
    ASSERT_TRUE(lent);
    EXPECT_EQ(lentNumber, 5);
    EXPECT_EQ(sum, sums[5]);
    // The calls made meanwhile changed nothing: the clock goes on from 5.
    EXPECT_EQ(wf::frameNumberOf(clip->frameAt(6.5f / 25).get()), 6);
}

// A clip that decodes every picture as soon as it reads its packet and keeps
// them all, reduced to what decides its answers: how many pictures it has.
// Every packet of the fixture after the headers is a picture. It reads the
// first one and ten more at construction, and after each call that asks for
// a new index, ten more while it holds fewer than that index + 10; when a read
// finds the end, the duration is known.
class KeepEverythingModel {
public:
    explicit KeepEverythingModel(int total) : total_(total), have_(1) { fill(); }

    int frameAt(float time)
    {
        if (duration_ > 0 && time > duration_)
            time -= duration_;
        const float ticks = std::trunc(time * 25.0f);
        const uint32_t index = ticks > -9.2e18f && ticks < 9.2e18f
            ? static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ticks))) : 0;
        if (index == static_cast<uint32_t>(last_))
            return -1;
        last_ = static_cast<int32_t>(index);
        const int result = index < uint32_t(have_) ? static_cast<int>(index) : -1;
        fill();
        return result;
    }
    bool finished() const { return finished_; }
    float duration() const { return duration_; }

private:
    void fill()
    {
        if (finished_ || (last_ != -1 && int64_t(have_) >= int64_t(last_) + 10))
            return;
        for (int read = 0; read < 10; ++read) {
            if (have_ == total_) {
                finished_ = true;
                duration_ = static_cast<float>(double(have_) / 25.0);
                return;
            }
            ++have_;
        }
    }

    int total_;
    int have_;
    int32_t last_ = -1;
    bool finished_ = false;
    float duration_ = -1.0f;
};

// A clip's answer at some time, asked one of three ways: the packed picture
// (frameAt), the rows read from the decoder's planes (the clip's own
// lendPictureAt), and the rows of the packed picture (the interface's own
// lendPictureAt, which a clip without planes keeps).
enum class AnswerPath { Words, Rows, RowsOfWords };

struct Answer {
    int number = -1; // -1: no picture
    uint32_t checksum = 0;
};

// Passes on every call but lendPictureAt, which stays the interface's own.
class WordsOnlyClip : public ForwardingClip {
public:
    using ForwardingClip::ForwardingClip;
    bool lendPictureAt(float time, const PictureUse& use) override { return wf::VideoClip::lendPictureAt(time, use); }
};

Answer answerAt(wf::VideoClip& clip, float time, AnswerPath path)
{
    const wf::FrameSize size = clip.frameSize();
    Answer answer;
    if (path == AnswerPath::Words) {
        auto picture = clip.frameAt(time);
        answer.number = wf::frameNumberOf(picture.get());
        if (picture)
            answer.checksum = yuv420Checksum(*picture, size.width, size.height);
        return answer;
    }
    // The rows put together while they are lent, each read through a
    // scratch row of its own width with a guard word after it.
    const bool lent = clip.lendPictureAt(time, [&](const ph::YCbCrRows& rows, int32_t number) {
        EXPECT_EQ(rows.width(), uint32_t(size.width));
        EXPECT_EQ(rows.height(), uint32_t(size.height));
        ph::Data<unsigned int> words(rows.width() * rows.height());
        std::vector<uint32_t> scratch(rows.width() + 1, 0xDEADBEEF);
        for (uint32_t y = 0; y < rows.height(); ++y) {
            const uint32_t* row = rows.row(y, scratch.data());
            EXPECT_NE(row, nullptr);
            if (row)
                std::memcpy(words.elements + y * rows.width(), row, rows.width() * sizeof(uint32_t));
        }
        EXPECT_EQ(scratch.back(), 0xDEADBEEFu);
        EXPECT_EQ(rows.row(rows.height(), scratch.data()), nullptr);
        answer.number = number;
        answer.checksum = yuv420Checksum(words, size.width, size.height);
    });
    EXPECT_EQ(lent, answer.number >= 0);
    return answer;
}

// Calls that decoding the whole 250-picture movie takes under the bound.
const int kCatchUpCalls = 250 / wf::TheoraVideoClip::MaxDecodesPerCall + 1;

// The answer at `time`, asked again at the same time while the bound holds
// back a picture that a clip keeping every picture would show: it must come
// within the calls that decoding the whole movie takes.
Answer caughtUpAnswerAt(wf::VideoClip& clip, float time, AnswerPath path, int expected)
{
    Answer answer = answerAt(clip, time, path);
    for (int call = 1; expected >= 0 && answer.number < 0 && call < kCatchUpCalls; ++call)
        answer = answerAt(clip, time, path);
    return answer;
}

// The clip must hand out what a clip keeping every picture would, once the
// bound on decoding per call has let it catch up:
// the same calls give a picture, and the same picture, whichever way it is
// asked for.
struct AnswerCase {
    const char* name;
    std::vector<char> (*movie)();
    AnswerPath path;
};

class ClipAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(ClipAnswerTest, AnswersLikeKeepingEveryPicture)
{
    const std::vector<char> bytes = GetParam().movie();
    ASSERT_FALSE(bytes.empty());
    const AnswerPath path = GetParam().path;
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    std::mt19937 random(1234);
    std::vector<float> times;
    // Play to 3 s and back to the start before the end is known (a rewind
    // that must then return to where the first pass was), steady play over
    // two loops, then jumps anywhere, backwards included.
    for (float t = 0; t < 3; t += 0.04f)
        times.push_back(t);
    for (float t = 0; t < 21; t += 0.04f)
        times.push_back(t < 10 ? t : std::fmod(t, 10.0f));
    std::uniform_real_distribution<float> anywhere(-0.2f, 22.0f);
    for (int i = 0; i < 150; ++i)
        times.push_back(anywhere(random));
    for (float t = 0; t < 5; t += 0.3f)
        times.push_back(t);
    auto clip = openClip(bytes);
    KeepEverythingModel model(250);
    // And a clip that meets the jump while its first pass is young.
    auto jumping = openClip(bytes);
    KeepEverythingModel jumpingModel(250);
    ph::Pointer<wf::VideoClip> asked(clip.get());
    ph::Pointer<wf::VideoClip> askedJumping(jumping.get());
    if (path == AnswerPath::RowsOfWords) {
        asked.adopt(new WordsOnlyClip(clip.get()));
        askedJumping.adopt(new WordsOnlyClip(jumping.get()));
    }
    const float jumps[] = {0.1f, 0.2f, 7.0f, 7.04f, 7.08f, 1.0f, 7.12f, 9.0f, 0.3f, 9.5f, 9.6f, 9.98f, 0.5f};
    for (size_t i = 0; i < times.size(); ++i) {
        const int expected = model.frameAt(times[i]);
        const Answer answer = caughtUpAnswerAt(*asked, times[i], path, expected);
        ASSERT_EQ(answer.number, expected) << "call " << i << " at " << times[i];
        if (answer.number >= 0) {
            ASSERT_EQ(answer.checksum, sums[answer.number]) << "call " << i;
        }
        ASSERT_EQ(clip->isFinished(), model.finished()) << "call " << i;
        ASSERT_EQ(clip->duration(), model.duration()) << "call " << i;
    }
    for (float time : jumps) {
        const int expected = jumpingModel.frameAt(time);
        const Answer answer = caughtUpAnswerAt(*askedJumping, time, path, expected);
        ASSERT_EQ(answer.number, expected) << "jump to " << time;
        if (answer.number >= 0) {
            ASSERT_EQ(answer.checksum, sums[answer.number]) << "jump to " << time;
        }
    }
    EXPECT_TRUE(model.finished());
    EXPECT_EQ(clip->duration(), 10.0f);
}

std::vector<char> plainMovie()
{
    return fixtureBytes(kChanging);
}

std::vector<char> movieWithRepeatedOpeningPages()
{
    return withRepeatedOpeningPages(fixtureBytes(kChanging));
}

INSTANTIATE_TEST_SUITE_P(Movies, ClipAnswerTest, testing::Values(
    AnswerCase{"plain", plainMovie, AnswerPath::Words},
    AnswerCase{"repeatedOpeningPages", movieWithRepeatedOpeningPages, AnswerPath::Words},
    AnswerCase{"plainAsRows", plainMovie, AnswerPath::Rows},
    AnswerCase{"repeatedOpeningPagesAsRows", movieWithRepeatedOpeningPages, AnswerPath::Rows},
    AnswerCase{"plainAsRowsOfWords", plainMovie, AnswerPath::RowsOfWords}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// An input whose first rewind fails: the seek itself, or every read after
// it until the next seek.
class FailingRewindStream : public BytesStream {
public:
    enum class Failure { Seek, ReadsAfterSeek };

    FailingRewindStream(std::vector<char> bytes, Failure failure) : BytesStream(std::move(bytes)), failure_(failure) {}

    bool seek(uint32_t position) override
    {
        ++seeks;
        readsFail_ = seeks == 1 && failure_ == Failure::ReadsAfterSeek;
        if (seeks == 1 && failure_ == Failure::Seek)
            return false;
        return BytesStream::seek(position);
    }
    uint32_t read(void* buffer, uint32_t count) override
    {
        return readsFail_ ? 0 : BytesStream::read(buffer, count);
    }

    int seeks = 0;

private:
    Failure failure_;
    bool readsFail_ = false;
};

// Pictures first..last asked for one frame period apart; of them, only those
// from keptFrom on are expected (the rest need the rewind that failed).
struct PlayRun {
    int first, last, keptFrom;
};

struct RewindFailureCase {
    const char* name;
    FailingRewindStream::Failure failure;
    std::vector<PlayRun> runs;
};

class ClipRewindFailureTest : public testing::TestWithParam<RewindFailureCase> {};

TEST_P(ClipRewindFailureTest, NothingShowsUntilTheNextWrapRecovers)
{
    const RewindFailureCase& c = GetParam();
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    ph::Pointer<FailingRewindStream> stream(new FailingRewindStream(fixtureBytes(kChanging), c.failure), ph::adopt);
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(stream.get()), ph::adopt);
    for (const PlayRun& run : c.runs) {
        for (int index = run.first; index <= run.last; ++index) {
            auto picture = clip->frameAt((index + 0.5f) / 25);
            ASSERT_EQ(wf::frameNumberOf(picture.get()), index >= run.keptFrom ? index : -1) << "run from " << run.first;
            if (picture) {
                ASSERT_EQ(yuv420Checksum(*picture, 48, 32), sums[index]);
            }
        }
    }
    EXPECT_TRUE(clip->isFinished());
    EXPECT_EQ(clip->duration(), 10.0f);
    // Once when the clock first went back, once more on the wrap after it;
    // never on each picture in between.
    EXPECT_EQ(stream->seeks, 2);
}

// No picture is kept: while the rewind fails, nothing behind the decoder is
// shown, neither after the wrap nor when the clock goes back early.
const std::vector<PlayRun> kFailAtTheWrap = {{1, 249, 1}, {1, 249, 1000}, {1, 249, 1}};
const std::vector<PlayRun> kFailBeforeTheEnd = {{1, 50, 1}, {2, 20, 1000}, {1, 249, 1}};

INSTANTIATE_TEST_SUITE_P(Failures, ClipRewindFailureTest, testing::Values(
    RewindFailureCase{"seekAtTheWrap", FailingRewindStream::Failure::Seek, kFailAtTheWrap},
    RewindFailureCase{"readsAtTheWrap", FailingRewindStream::Failure::ReadsAfterSeek, kFailAtTheWrap},
    RewindFailureCase{"seekBeforeTheEnd", FailingRewindStream::Failure::Seek, kFailBeforeTheEnd},
    RewindFailureCase{"readsBeforeTheEnd", FailingRewindStream::Failure::ReadsAfterSeek, kFailBeforeTheEnd}),
    [](const testing::TestParamInfo<RewindFailureCase>& info) { return std::string(info.param.name); });

// A rewound pass goes on with the decoder that played the pass before, which
// still holds that pass's pictures. A movie that starts on a keyframe makes
// them irrelevant; one that does not must be decoded the way the first pass
// decoded it (against no picture at all), on every pass.
struct OpeningCase {
    const char* name;
    bool emptied;
};

class ClipRewoundOpeningTest : public testing::TestWithParam<OpeningCase> {};

TEST_P(ClipRewoundOpeningTest, EveryPassDecodesAMovieWithoutItsKeyframeAlike)
{
    auto clip = openClip(withoutFirstKeyframe(fixtureBytes(kChanging), GetParam().emptied));
    ASSERT_TRUE(clip->isOpen());
    // The next keyframe is picture 29 or 30: forty pictures reach past it.
    // The first of them decodes against nothing at all, on every pass.
    std::vector<uint32_t> firstPass;
    for (int pass = 0; pass < 3; ++pass) {
        for (int index = 0; index <= 40; ++index) {
            auto picture = clip->frameAt((index + 0.5f) / 25);
            ASSERT_EQ(wf::frameNumberOf(picture.get()), index) << "pass " << pass;
            const uint32_t sum = yuv420Checksum(*picture, 48, 32);
            if (pass == 0)
                firstPass.push_back(sum);
            else
                ASSERT_EQ(sum, firstPass[index]) << "pass " << pass << " picture " << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Openings, ClipRewoundOpeningTest, testing::Values(
    OpeningCase{"keyframeLeftOut", false}, OpeningCase{"keyframeEmptied", true}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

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

// A cut file shows each picture whose packet it still holds whole, on every
// pass, and its duration counts exactly those pictures.
TEST_P(ClipTruncationTest, CutFilesShowEveryWholePictureAndNothingMore)
{
    const CutCase& c = GetParam();
    std::vector<char> bytes = fixtureBytes(kChanging);
    const size_t keep = c.keep ? c.keep : static_cast<size_t>(bytes.size() * c.fraction);
    bytes.resize(std::min(keep, bytes.size()));
    const std::vector<uint32_t> sums = referenceChecksums("changing_48x32_250.framecrc");
    const size_t packets = demuxFirstStream(bytes).packets.size();
    // Every data packet of this movie is a picture.
    const int whole = packets > 3 ? static_cast<int>(packets - 3) : 0;
    ASSERT_LT(whole, 250);
    auto clip = openClip(bytes);
    // 25 s, a call per frame period: the first pass, the one wrap, then past
    // the end. A movie of one picture shows it once: the wrap asks for the
    // index it already shows.
    int previous = -1;
    for (int step = 0; step < 625; ++step) {
        const int index = step < whole ? step : step - whole;
        const int expected = index < whole && index != previous ? index : -1;
        previous = index;
        auto picture = clip->frameAt((step + 0.5f) / 25);
        ASSERT_EQ(wf::frameNumberOf(picture.get()), expected) << "step " << step << " of " << whole << " pictures";
        if (picture) {
            ASSERT_EQ(yuv420Checksum(*picture, 48, 32), sums[index]);
        }
    }
    EXPECT_EQ(clip->duration(), whole > 0 ? whole / 25.0f : -1.0f);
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
    for (float t = 0.01f; t < 3; t += 0.04f)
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
