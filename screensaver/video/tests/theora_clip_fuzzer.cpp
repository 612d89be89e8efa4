// Arbitrary bytes as a movie file: open, play a few seconds forwards and
// backwards across the end, and drop the clip.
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
