// Arbitrary bytes as a movie file, over a stream that refuses reads past its
// end when the input's size is odd and, by (size / 2) mod 3, rewinds fine,
// refuses every other seek, or fails every read after every other seek: open
// a clip, ask for pictures at times from 0.05 to 6 s going forwards and back
// (past the end of a short movie, and rewinding the input whenever the clock
// goes back behind the decoder), every other time as a packed picture and as
// rows read from the decoder's planes in turn, and drop the clip.
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FlakyStream : public BytesStream {
public:
    enum class Failure { None, Seek, ReadsAfterSeek };

    FlakyStream(std::vector<char> bytes, bool allOrNothing, Failure failure)
        : BytesStream(std::move(bytes), allOrNothing), failure_(failure) {}

    bool seek(uint32_t position) override
    {
        const bool failing = ++seeks_ % 2 == 1;
        readsFail_ = failing && failure_ == Failure::ReadsAfterSeek;
        if (failing && failure_ == Failure::Seek)
            return false;
        return BytesStream::seek(position);
    }
    uint32_t read(void* buffer, uint32_t count) override
    {
        return readsFail_ ? 0 : BytesStream::read(buffer, count);
    }

private:
    Failure failure_;
    int seeks_ = 0;
    bool readsFail_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto failure = static_cast<FlakyStream::Failure>(size / 2 % 3);
    ph::Pointer<FlakyStream> stream(new FlakyStream(std::vector<char>(data, data + size), size % 2 == 1, failure),
                                    ph::adopt);
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(stream.get()), ph::adopt);
    if (!clip->isOpen())
        return 0;
    const float times[] = {0.05f, 0.5f, 1.0f, 0.2f, 3.0f, 6.0f, 0.1f, 2.0f};
    const wf::FrameSize frame = clip->frameSize();
    std::vector<uint32_t> scratch(static_cast<size_t>(frame.width));
    for (size_t i = 0; i < sizeof times / sizeof times[0]; ++i) {
        if (i % 2 == 0) {
            auto picture = clip->frameAt(times[i]);
            if (picture && picture->count > 0) {
                volatile unsigned int last = picture->elements[picture->count - 1];
                (void)last;
            }
            continue;
        }
        clip->lendPictureAt(times[i], [&](const ph::YCbCrRows& rows, int32_t) {
            if (rows.width() != uint32_t(frame.width) || rows.height() != uint32_t(frame.height))
                __builtin_trap();
            for (uint32_t y = 0; y < rows.height(); ++y) {
                volatile uint32_t last = rows.row(y, scratch.data())[rows.width() - 1];
                (void)last;
            }
        });
    }
    return 0;
}
