/*
 * Loads, plays and adjusts tracker music through g_sound. A music handle doubles as its channel,
 * so Music_Play returns the handle it was given and channel functions accept it directly.
 * Positions travel as one packed number, built by musicPosition for setting and split into low and
 * high word after reading. Without the library each method does nothing or returns its failure
 * value: 0, -1 or false.
 */
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/engine/sound/functions.h"
#include "screensaver/engine/sound/scaling.h"
#include "screensaver/engine/sound/source.h"

// Tracker music. Music loads on the silent device too: its position and
// attributes stay meaningful without sound.

namespace {

constexpr DWORD kMusicFlags = 0x420200;
constexpr DWORD kAmplifyAttribute = 0;
// Base to which the channel number is added: channel 3 is attribute 0x103. Numbers from 0x100 up
// would run into the instrument range below.
constexpr DWORD kChannelVolumeAttribute = 0x100;
// Base for instruments in the same way: instrument 5 is attribute 0x205.
constexpr DWORD kInstrumentVolumeAttribute = 0x200;
constexpr DWORD kNoPosition = 0xFFFFFFFFu;

} // namespace

QTM_Music QTM_Impl::Music_Load(const void* nameOrData, uint32_t size)
{
    if (!isSoundLoaded())
        return 0;
    // With size 0 the first argument is a resource name and the data is read here; otherwise it is
    // the caller's memory and source.resource stays null.
    const SoundSource source = readSoundSource(*this, nameOrData, size);
    if (source.data == nullptr)
        return 0;
    // The length goes along: the library cannot tell where memory ends.
    const QTM_Music music = g_sound.MusicLoad(TRUE, source.data, 0, source.size, kMusicFlags, 0);
    if (music == 0)
        fail("Can't load music");
    // Released whether or not the load succeeded; unlike stream data, it is not kept for the life
    // of the music.
    Resource_Release(source.resource);
    return music;
}

void QTM_Impl::Music_Unload(QTM_Music music)
{
    if (isSoundLoaded())
        g_sound.MusicFree(music);
}

// An order or row of -1 keeps that half of the current position, so passing -1 for both resumes
// where the music stands.
QTM_Channel QTM_Impl::Music_Play(QTM_Music music, bool loop, int32_t volume, int32_t order, int32_t row)
{
    if (!isSoundLoaded())
        return 0;
    const DWORD current = g_sound.MusicGetOrderPosition(music);
    if (order == -1)
        order = LOWORD(current);
    if (row == -1)
        row = HIWORD(current);
    // Order 2 and row 16 become 0x80100002. The later ChannelPlay passes FALSE for restart, so
    // playing begins at this position.
    g_sound.ChannelSetPosition(music, musicPosition(order, row));
    SoundChannelInfo info = {};
    g_sound.ChannelGetInfo(music, &info);
    // Playing again puts the frequency back to the channel's default and the pan to the centre,
    // whatever was set on it before.
    g_sound.ChannelSetAttributes(music, static_cast<int32_t>(info.frequency), volume, 0);
    g_sound.ChannelSetFlags(music, withLoop(info.flags, loop));
    g_sound.ChannelPlay(music, FALSE);
    return music;
}

void QTM_Impl::Music_SetAmplify(QTM_Music music, int32_t amplify)
{
    if (isSoundLoaded())
        g_sound.MusicSetAttribute(music, kAmplifyAttribute, static_cast<DWORD>(amplify));
}

int32_t QTM_Impl::Music_GetAmplify(QTM_Music music)
{
    // A result of 0xFFFFFFFF becomes -1 in the cast, the same answer as without the library.
    return isSoundLoaded() ? static_cast<int32_t>(g_sound.MusicGetAttribute(music, kAmplifyAttribute)) : -1;
}

int32_t QTM_Impl::Music_GetOrderCount(QTM_Music music)
{
    return isSoundLoaded() ? static_cast<int32_t>(g_sound.MusicGetOrders(music)) : -1;
}

void QTM_Impl::Music_SetPosition(QTM_Music music, int32_t order, int32_t row)
{
    if (isSoundLoaded())
        g_sound.ChannelSetPosition(music, musicPosition(order, row));
}

bool QTM_Impl::Music_GetPosition(QTM_Music music, int32_t* order, int32_t* row)
{
    if (!isSoundLoaded())
        return false;
    const DWORD position = g_sound.MusicGetOrderPosition(music);
    // Checked before splitting, otherwise it would be reported as order 65535, row 65535. The
    // caller's variables are left untouched on failure, and either pointer may be null.
    if (position == kNoPosition)
        return false;
    if (order != nullptr)
        *order = LOWORD(position);
    if (row != nullptr)
        *row = HIWORD(position);
    return true;
}

void QTM_Impl::Music_SetInstrumentVolume(QTM_Music music, int32_t instrument, int32_t volume)
{
    if (isSoundLoaded())
        g_sound.MusicSetAttribute(music, kInstrumentVolumeAttribute + instrument, static_cast<DWORD>(volume));
}

int32_t QTM_Impl::Music_GetInstrumentVolume(QTM_Music music, int32_t instrument)
{
    if (!isSoundLoaded())
        return -1;
    return static_cast<int32_t>(g_sound.MusicGetAttribute(music, kInstrumentVolumeAttribute + instrument));
}

void QTM_Impl::Music_SetChannelVolume(QTM_Music music, int32_t channel, int32_t volume)
{
    if (isSoundLoaded())
        g_sound.MusicSetAttribute(music, kChannelVolumeAttribute + channel, static_cast<DWORD>(volume));
}

int32_t QTM_Impl::Music_GetChannelVolume(QTM_Music music, int32_t channel)
{
    if (!isSoundLoaded())
        return -1;
    return static_cast<int32_t>(g_sound.MusicGetAttribute(music, kChannelVolumeAttribute + channel));
}
