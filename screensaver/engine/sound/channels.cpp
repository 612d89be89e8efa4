/*
 * Passes channel operations on to the sound library through the g_sound function table. Each
 * method first checks isSoundLoaded, so without the library commands do nothing, state queries
 * answer false, and length and position answer -1. Volume, pan and frequency share one library
 * call, so a setter for one of them passes keep values for the others.
 */
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/engine/sound/functions.h"
#include "screensaver/engine/sound/scaling.h"

// Channel control, for channels of effects, music and streams alike.

namespace {

// Attribute values the library leaves unchanged.
constexpr int32_t kKeep = -1;
// Pan is kept with this value and not with kKeep, so the two cannot be swapped in the calls below.
constexpr int32_t kKeepPan = -101;
constexpr DWORD kActivePlaying = 1;

} // namespace

void QTM_Impl::Channel_SetPan(QTM_Channel channel, int32_t pan)
{
    if (isSoundLoaded())
        g_sound.ChannelSetAttributes(channel, kKeep, kKeep, pan);
}

void QTM_Impl::Channel_SetVolume(QTM_Channel channel, int32_t volume)
{
    if (isSoundLoaded())
        g_sound.ChannelSetAttributes(channel, kKeep, volume, kKeepPan);
}

void QTM_Impl::Channel_SetPitch(QTM_Channel channel, float pitch)
{
    if (!isSoundLoaded())
        return;
    // The pitch is applied to the frequency the library reports, so that is asked for first.
    // Zeroing the record gives a defined frequency of 0 if nothing is filled in.
    SoundChannelInfo info = {};
    g_sound.ChannelGetInfo(channel, &info);
    g_sound.ChannelSetAttributes(channel, scaledFrequency(pitch, info.frequency), kKeep, kKeepPan);
}

void QTM_Impl::Channel_Pause(QTM_Channel channel)
{
    if (isSoundLoaded())
        g_sound.ChannelPause(channel);
}

void QTM_Impl::Channel_Resume(QTM_Channel channel)
{
    // FALSE lets the channel go on from where it is; effects pass TRUE to begin at the start.
    if (isSoundLoaded())
        g_sound.ChannelPlay(channel, FALSE);
}

void QTM_Impl::Channel_Stop(QTM_Channel channel)
{
    if (isSoundLoaded())
        g_sound.ChannelStop(channel);
}

void QTM_Impl::Channel_PauseAll()
{
    if (isSoundLoaded())
        g_sound.Pause();
}

void QTM_Impl::Channel_ResumeAll()
{
    if (isSoundLoaded())
        g_sound.Start();
}

void QTM_Impl::Channel_StopAll()
{
    if (!isSoundLoaded())
        return;
    g_sound.Stop();
    // Stop halts the output as a whole, so it is started again for sounds played later.
    g_sound.Start();
}

bool QTM_Impl::Channel_IsPlaying(QTM_Channel channel)
{
    // Only this one state counts: a paused channel, for instance, is active but not playing.
    return isSoundLoaded() && g_sound.ChannelIsActive(channel) == kActivePlaying;
}

float QTM_Impl::Channel_GetLength(QTM_Channel channel)
{
    if (!isSoundLoaded())
        return -1.0f;
    // The library measures in bytes, so the length is converted for this channel's format.
    return g_sound.ChannelBytes2Seconds(channel, g_sound.ChannelGetLength(channel));
}

float QTM_Impl::Channel_GetPosition(QTM_Channel channel)
{
    if (!isSoundLoaded())
        return -1.0f;
    return g_sound.ChannelBytes2Seconds(channel, g_sound.ChannelGetPosition(channel));
}

void QTM_Impl::Channel_SetPosition(QTM_Channel channel, float seconds)
{
    if (isSoundLoaded())
        g_sound.ChannelSetPosition(channel, g_sound.ChannelSeconds2Bytes(channel, seconds));
}

void QTM_Impl::Channel_Slide(QTM_Channel channel, float seconds, int32_t volume, int32_t pan, float pitch)
{
    if (!isSoundLoaded())
        return;
    SoundChannelInfo info = {};
    g_sound.ChannelGetInfo(channel, &info);
    // A pitch of exactly -1 leaves the frequency alone. Volume and pan go through as given, so a
    // caller keeps them with -1 and -101.
    const int32_t frequency = pitch == -1.0f ? kKeep : scaledFrequency(pitch, info.frequency);
    g_sound.ChannelSlideAttributes(channel, frequency, volume, pan, wholeMilliseconds(seconds));
}

bool QTM_Impl::Channel_IsSliding(QTM_Channel channel)
{
    return isSoundLoaded() && g_sound.ChannelIsSliding(channel) != 0;
}
