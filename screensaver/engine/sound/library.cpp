/*
 * Brings the audio library up and down and passes the engine's volumes to it. startSound loads the
 * DLL, checks its version, fills g_sound and only then stores the module in soundLibrary_, the
 * field isSoundLoaded() tests; after that it opens a device and applies the volumes. stopSound
 * undoes this in reverse and then releases the stream data kept by Stream_Load.
 */
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/engine/sound/functions.h"

// Loading, starting and stopping the audio library. Every sound operation
// checks isSoundLoaded() first; the table is complete whenever it is true.

SoundFunctions g_sound = {};

namespace {

// Compared with the high word of the reported version only: 0x02030001 passes, 0x02040000 is
// refused.
constexpr WORD kLibraryVersion = 0x0203;

// Configuration options of the library's global volumes.
constexpr DWORD kEffectVolumeOption = 4;
constexpr DWORD kStreamVolumeOption = 5;
constexpr DWORD kMusicVolumeOption = 6;

template <typename Function>
bool lookUp(HMODULE library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

// All functions after the version, in the library's documented order.
bool lookUpAll(HMODULE library)
{
    bool complete = true;
// The lookup stands left of && so that it runs even after an earlier one failed, while complete,
// once false, stays false. The member name serves as both text and field: LOOK_UP(Init) stores the
// address of "BASS_Init" in g_sound.Init.
#define LOOK_UP(member) complete = lookUp(library, "BASS_" #member, g_sound.member) && complete
    LOOK_UP(GetDeviceDescription);
    LOOK_UP(Init);
    LOOK_UP(Free);
    LOOK_UP(Start);
    LOOK_UP(Pause);
    LOOK_UP(Stop);
    LOOK_UP(SetConfig);
    LOOK_UP(SampleLoad);
    LOOK_UP(SampleCreate);
    LOOK_UP(SampleCreateDone);
    LOOK_UP(SampleGetInfo);
    LOOK_UP(SampleGetChannel);
    LOOK_UP(SampleFree);
    LOOK_UP(MusicLoad);
    LOOK_UP(MusicFree);
    LOOK_UP(MusicGetOrders);
    LOOK_UP(MusicGetOrderPosition);
    LOOK_UP(MusicSetAttribute);
    LOOK_UP(MusicGetAttribute);
    LOOK_UP(StreamCreateFile);
    LOOK_UP(StreamFree);
    LOOK_UP(ChannelGetInfo);
    LOOK_UP(ChannelGetAttributes);
    LOOK_UP(ChannelSetAttributes);
    LOOK_UP(ChannelSlideAttributes);
    LOOK_UP(ChannelIsSliding);
    LOOK_UP(ChannelSetFlags);
    LOOK_UP(ChannelGetData);
    LOOK_UP(ChannelPlay);
    LOOK_UP(ChannelPause);
    LOOK_UP(ChannelStop);
    LOOK_UP(ChannelIsActive);
    LOOK_UP(ChannelGetLength);
    LOOK_UP(ChannelGetPosition);
    LOOK_UP(ChannelSetPosition);
    LOOK_UP(ChannelSeconds2Bytes);
    LOOK_UP(ChannelBytes2Seconds);
#undef LOOK_UP
    return complete;
}

} // namespace

bool QTM_Impl::startSound()
{
    // True also when sound is switched off, so success here does not mean the library is loaded;
    // isSoundLoaded() tells that.
    if (!useSound_ || isSoundLoaded())
        return true;
    HMODULE library = LoadLibraryA("bass.dll");
    if (library == nullptr) {
        fail("Can't load BASS.DLL");
        return false;
    }
    g_sound = {};
    // A library of another version (or one missing a function) is let go
    // at once: keeping it loaded with an incomplete table would let the
    // sound operations call through null pointers.
    if (!lookUp(library, "BASS_GetVersion", g_sound.GetVersion) || HIWORD(g_sound.GetVersion()) != kLibraryVersion ||
        !lookUpAll(library)) {
        // Cleared along with the unload, since addresses already found would point into a module
        // that is gone.
        g_sound = {};
        FreeLibrary(library);
        fail("Incorrect BASS.DLL version");
        return false;
    }
    // From here on isSoundLoaded() is true, so the table has to be complete by now.
    soundLibrary_ = library;

    soundSilent_ = false;
    const DWORD frequency = static_cast<DWORD>(sampleRate_);
    if (g_sound.Init(-1, frequency, 0, window_, nullptr)) {
        System_WriteLog("Sound Device: %s", g_sound.GetDeviceDescription(1));
        System_WriteLog("Sample rate: %ld\n", static_cast<long>(sampleRate_));
    } else {
        fail("BASS Init failed, using no sound");
        // Device 0 is the library's "no sound" device. Start still succeeds with it: music can be
        // loaded and keeps its position, while Stream_Load sees soundSilent_ and hands out a dummy
        // handle.
        g_sound.Init(0, frequency, 0, window_, nullptr);
        soundSilent_ = true;
    }
    // Has to follow the assignment of soundLibrary_, because applySoundVolume does nothing while
    // the library counts as not loaded.
    applySoundVolumes();
    return true;
}

void QTM_Impl::stopSound()
{
    if (!isSoundLoaded())
        return;
    // The order matters: Free ends the library's use of its streams, so only after it may the
    // module be unloaded and the kept buffers, which streams play straight from, be released.
    g_sound.Stop();
    g_sound.Free();
    FreeLibrary(soundLibrary_);
    soundLibrary_ = nullptr;
    g_sound = {};
    keptStreams_.releaseAll([this](void* data) { Resource_Release(data); });
}

bool QTM_Impl::isSoundLoaded() const { return soundLibrary_ != nullptr; }

void QTM_Impl::applySoundVolumes()
{
    for (int state : {qtm_state::EffectVolume, qtm_state::MusicVolume, qtm_state::StreamVolume})
        applySoundVolume(state);
}

void QTM_Impl::applySoundVolume(int state)
{
    // A volume changed before sound start is not lost: it stays in its field, and startSound
    // applies all three.
    if (!isSoundLoaded())
        return;
    switch (state) {
    case qtm_state::EffectVolume:
        g_sound.SetConfig(kEffectVolumeOption, static_cast<DWORD>(effectVolume_));
        break;
    case qtm_state::MusicVolume:
        g_sound.SetConfig(kMusicVolumeOption, static_cast<DWORD>(musicVolume_));
        break;
    case qtm_state::StreamVolume:
        g_sound.SetConfig(kStreamVolumeOption, static_cast<DWORD>(streamVolume_));
        break;
    default:
        break;
    }
}
