// Arbitrary bytes as a movie file, over a stream that refuses reads past its
// end when the input's size is odd: open a clip with a four-picture window,
// ask for pictures at times from 0.05 to 6 s going forwards and back (past
// the end of a short movie, and rewinding the input whenever a picture has
// left the window), and drop the clip.
#include "screensaver/video/tests/bytes_stream.h"
#include "screensaver/video/theora_video_clip.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ph::Pointer<BytesStream> stream(new BytesStream(std::vector<char>(data, data + size), size % 2 == 1), ph::adopt);
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(stream.get(), 4), ph::adopt);
    if (!clip->isOpen())
        return 0;
    const float times[] = {0.05f, 0.5f, 1.0f, 0.2f, 3.0f, 6.0f, 0.1f, 2.0f};
    for (float time : times) {
        auto picture = clip->frameAt(time);
        if (picture && picture->count > 0) {
            volatile unsigned int last = picture->elements[picture->count - 1];
            (void)last;
        }
    }
    return 0;
}
