/*
 * Defines the engine's sound methods for a build without the audio library: apart from startSound
 * and isSoundLoaded, each is empty or returns a constant. It defines the same QTM_Impl members as
 * the sources in the sound directory, such as library.cpp and music.cpp, so a program can link
 * only one of the two sets. Nothing here assigns soundLibrary_, and a caller can run the same code
 * against either set.
 */
#include "screensaver/engine/qtm_impl.h"

// The sound side of the engine. Until the audio library is built in it is
// never loaded: sound start fails with a message when sound is wanted, and
// every sound operation answers as it does without the library.

bool QTM_Impl::startSound()
{
    // With sound switched off this is a success, so the message below appears only when sound was
    // asked for.
    if (!useSound_ || isSoundLoaded())
        return true;
    fail("Can't start sound: no audio library in this build");
    return false;
}

// Nothing to undo, since startSound acquires nothing here.
void QTM_Impl::stopSound() {}
bool QTM_Impl::isSoundLoaded() const { return soundLibrary_ != nullptr; }
void QTM_Impl::applySoundVolumes() {}

// 0 is the "no handle" answer, the same one Music_Load and Stream_Load give when a load fails.
QTM_Effect QTM_Impl::Effect_Load(const void*, uint32_t) { return 0; }
void QTM_Impl::Effect_Unload(QTM_Effect) {}
QTM_Channel QTM_Impl::Effect_Play(QTM_Effect) { return 0; }
QTM_Channel QTM_Impl::Effect_PlayTuned(QTM_Effect, int32_t, int32_t, float, bool) { return 0; }
QTM_Music QTM_Impl::Music_Load(const void*, uint32_t) { return 0; }
void QTM_Impl::Music_Unload(QTM_Music) {}
QTM_Channel QTM_Impl::Music_Play(QTM_Music, bool, int32_t, int32_t, int32_t) { return 0; }
void QTM_Impl::Music_SetAmplify(QTM_Music, int32_t) {}
// -1 rather than 0, because 0 could be taken for a real setting.
int32_t QTM_Impl::Music_GetAmplify(QTM_Music) { return -1; }
int32_t QTM_Impl::Music_GetOrderCount(QTM_Music) { return -1; }
void QTM_Impl::Music_SetPosition(QTM_Music, int32_t, int32_t) {}
// The two output pointers are not written, so callers must test the result before using their
// variables.
bool QTM_Impl::Music_GetPosition(QTM_Music, int32_t*, int32_t*) { return false; }
void QTM_Impl::Music_SetInstrumentVolume(QTM_Music, int32_t, int32_t) {}
int32_t QTM_Impl::Music_GetInstrumentVolume(QTM_Music, int32_t) { return -1; }
void QTM_Impl::Music_SetChannelVolume(QTM_Music, int32_t, int32_t) {}
int32_t QTM_Impl::Music_GetChannelVolume(QTM_Music, int32_t) { return -1; }
QTM_Stream QTM_Impl::Stream_Load(const void*, uint32_t) { return 0; }
void QTM_Impl::Stream_Unload(QTM_Stream) {}
QTM_Channel QTM_Impl::Stream_Play(QTM_Stream, bool, int32_t) { return 0; }
void QTM_Impl::Channel_SetPan(QTM_Channel, int32_t) {}
void QTM_Impl::Channel_SetVolume(QTM_Channel, int32_t) {}
void QTM_Impl::Channel_SetPitch(QTM_Channel, float) {}
void QTM_Impl::Channel_Pause(QTM_Channel) {}
void QTM_Impl::Channel_Resume(QTM_Channel) {}
void QTM_Impl::Channel_Stop(QTM_Channel) {}
void QTM_Impl::Channel_PauseAll() {}
void QTM_Impl::Channel_ResumeAll() {}
void QTM_Impl::Channel_StopAll() {}
bool QTM_Impl::Channel_IsPlaying(QTM_Channel) { return false; }
// Negative, so that it cannot be mistaken for a real length of zero seconds.
float QTM_Impl::Channel_GetLength(QTM_Channel) { return -1.0f; }
float QTM_Impl::Channel_GetPosition(QTM_Channel) { return -1.0f; }
void QTM_Impl::Channel_SetPosition(QTM_Channel, float) {}
void QTM_Impl::Channel_Slide(QTM_Channel, float, int32_t, int32_t, float) {}
bool QTM_Impl::Channel_IsSliding(QTM_Channel) { return false; }
