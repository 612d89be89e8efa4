#include "screensaver/engine/qtm_impl.h"
#include "screensaver/engine/sound/functions.h"
#include "screensaver/engine/sound/scaling.h"
#include "screensaver/engine/sound/source.h"

// Streamed audio, played by the library straight from memory.

namespace {

constexpr DWORD kSilentDummyStream = 1;

} // namespace

QTM_Stream QTM_Impl::Stream_Load(const void* nameOrData, uint32_t size)
{
    if (!isSoundLoaded())
        return 0;
    if (soundSilent_)
        return kSilentDummyStream;
    const SoundSource source = readSoundSource(*this, nameOrData, size);
    if (source.data == nullptr)
        return 0;
    const QTM_Stream stream = g_sound.StreamCreateFile(TRUE, source.data, 0, source.size, 0);
    if (stream == 0) {
        fail("Can't load stream");
        Resource_Release(source.resource);
        return 0;
    }
    // Data we read ourselves must live as long as the stream; the caller's
    // own memory stays the caller's.
    if (source.resource != nullptr)
        keptStreams_.keep(stream, source.resource);
    return stream;
}

void QTM_Impl::Stream_Unload(QTM_Stream stream)
{
    if (!isSoundLoaded())
        return;
    void* data = keptStreams_.take(stream);
    // The stream goes first: until it is freed the library may still be
    // reading its data on its own threads.
    g_sound.StreamFree(stream);
    Resource_Release(data);
}

QTM_Channel QTM_Impl::Stream_Play(QTM_Stream stream, bool loop, int32_t volume)
{
    if (!isSoundLoaded())
        return 0;
    SoundChannelInfo info = {};
    g_sound.ChannelGetInfo(stream, &info);
    g_sound.ChannelSetAttributes(stream, static_cast<int32_t>(info.frequency), volume, 0);
    g_sound.ChannelSetFlags(stream, withLoop(info.flags, loop));
    g_sound.ChannelPlay(stream, TRUE);
    return stream;
}
