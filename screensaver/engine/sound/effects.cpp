/*
 * Loads sound effects and starts them on channels, which the Channel_ methods then control by the
 * handle returned here. Loading first offers the data to the library as a sample and, if that is
 * refused, decodes it through a temporary stream into a new sample. Playing takes a channel from
 * the sample, sets it up and starts it. Without the library, loading and playing return 0.
 */
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/engine/sound/functions.h"
#include "screensaver/engine/sound/scaling.h"
#include "screensaver/engine/sound/source.h"

#include <algorithm>

// Sound effects: samples the library plays on channels of their own.

namespace {

constexpr DWORD kEffectPlaybacks = 4;
constexpr DWORD kSampleFlags = 0x10000;
constexpr DWORD kDecodeStreamFlags = 0x200000;
constexpr DWORD kSilentDummyEffect = 1;

} // namespace

QTM_Effect QTM_Impl::Effect_Load(const void* nameOrData, uint32_t size)
{
    if (!isSoundLoaded())
        return 0;
    // In silent mode nothing is read, yet the result is not 0, so callers do not take it for a
    // failed load.
    if (soundSilent_)
        return kSilentDummyEffect;
    const SoundSource source = readSoundSource(*this, nameOrData, size);
    if (source.data == nullptr)
        return 0;
    QTM_Effect effect = g_sound.SampleLoad(TRUE, source.data, 0, source.size, kEffectPlaybacks, kSampleFlags);
    if (effect == 0)
        effect = decodeEffect(source.data, source.size);
    // The resource must stay alive until here, because both the sample load and the decoding read
    // from its memory.
    Resource_Release(source.resource);
    return effect;
}

// Data the library cannot load as a sample is decoded through a stream into
// a sample buffer of our own.
QTM_Effect QTM_Impl::decodeEffect(const void* data, uint32_t size)
{
    const DWORD stream = g_sound.StreamCreateFile(TRUE, data, 0, size, kDecodeStreamFlags);
    if (stream == 0)
        return 0;
    const uint64_t length = g_sound.ChannelGetLength(stream);
    SoundChannelInfo info = {};
    g_sound.ChannelGetInfo(stream, &info);
    uint64_t bufferLength = length;
    // The request is halved for a single channel and halved again for samples that are not
    // eight-bit. A length of 400000 bytes thus asks for 100000 when both apply and for all 400000
    // when neither does.
    if (info.channels < 2)
        bufferLength /= 2;
    if ((info.flags & sound_flag::EightBits) == 0)
        bufferLength /= 2;
    // The limit keeps the cast to DWORD from wrapping, which would turn 0x100000010 into 0x10.
    bufferLength = std::min<uint64_t>(bufferLength, 0xFFFFFFFFu);
    void* buffer = g_sound.SampleCreate(static_cast<DWORD>(bufferLength), info.frequency, 2, kEffectPlaybacks,
                                        info.flags | kSampleFlags);
    if (buffer == nullptr) {
        // The stream is freed on this early way out too, as the caller never learns of it.
        g_sound.StreamFree(stream);
        fail("Can't create sound effect: Not enough memory");
        return 0;
    }
    // The buffer holds what was asked for, which can be less than the
    // stream's length: never let the library write past it.
    g_sound.ChannelGetData(stream, buffer, static_cast<DWORD>(std::min(length, bufferLength)));
    // This turns the filled buffer into an effect, so the decoded data has to be in place before
    // it.
    const QTM_Effect effect = g_sound.SampleCreateDone();
    g_sound.StreamFree(stream);
    if (effect == 0)
        fail("Can't create sound effect");
    return effect;
}

void QTM_Impl::Effect_Unload(QTM_Effect effect)
{
    if (isSoundLoaded())
        g_sound.SampleFree(effect);
}

QTM_Channel QTM_Impl::Effect_Play(QTM_Effect effect)
{
    if (!isSoundLoaded())
        return 0;
    const QTM_Channel channel = g_sound.SampleGetChannel(effect, FALSE);
    g_sound.ChannelPlay(channel, TRUE);
    return channel;
}

QTM_Channel QTM_Impl::Effect_PlayTuned(QTM_Effect effect, int32_t volume, int32_t pan, float pitch, bool loop)
{
    if (!isSoundLoaded())
        return 0;
    SoundSampleInfo info = {};
    g_sound.SampleGetInfo(effect, &info);
    const QTM_Channel channel = g_sound.SampleGetChannel(effect, FALSE);
    // Frequency, volume, pan and looping are set before the channel starts, so no moment of the
    // sound is heard with other settings.
    g_sound.ChannelSetAttributes(channel, scaledFrequency(pitch, info.frequency), volume, pan);
    // The loop choice is combined with the sample's own flags, so it applies to this playback and
    // the effect itself is not changed.
    g_sound.ChannelSetFlags(channel, withLoop(info.flags, loop));
    g_sound.ChannelPlay(channel, TRUE);
    return channel;
}
