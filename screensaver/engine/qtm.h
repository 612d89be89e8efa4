/*
 * Declares the engine's whole public surface as one abstract class, so that callers need only a
 * pointer and the order of its virtual functions. Control starts at create(), passes through the
 * System_ group for settings and start, and ends with Release(). The other groups hand out handles
 * or buffers that go back through the matching call of the same group, such as Texture_Load with
 * Texture_Destroy or Resource_Read with Resource_Release. A new operation belongs after slot 116,
 * since one put in earlier moves those behind it.
 */
#pragma once

#include "screensaver/engine/input/engine_input_event.h"
#include "screensaver/engine/graphics/engine_primitives.h"
#include "screensaver/engine/qtm_states.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// Sound handles are the audio library's own 32-bit handles; 0 = none.
using QTM_Effect = uint32_t;
using QTM_Music = uint32_t;
using QTM_Stream = uint32_t;
using QTM_Channel = uint32_t;

// Every function state has this type; the result means something only for
// the frame, render, graphics-restored, exit-request and before-toggle
// functions.
using QTM_Callback = bool (*)();

// The engine, one per process. Callers reach it through create() and give
// their reference back with Release(). Callers elsewhere in the program call
// through this table by slot, so the order of the operations is fixed and
// the destructor is deliberately not virtual (it would take slots).
class QTM {
public:
    // Static, so it takes no slot and is called by name, unlike the operations below.
    static QTM* create();

    // This is the way to give the engine back: the destructor is protected, so delete on a QTM
    // pointer does not compile outside the class and its descendants.
    virtual void Release() = 0;                                                       // 0
    virtual bool System_Initiate() = 0;                                               // 1
    virtual void System_Finish() = 0;                                                 // 2
    virtual bool System_Start() = 0;                                                  // 3
    virtual const char* System_GetErrorText() = 0;                                    // 4
    // The arguments after format are not checked against it by the language, so each must fit its
    // printf-style mark if the format uses them. In 32-bit Visual C++ a variadic member also takes
    // this on the stack and not in a register, so a caller that goes by slot must use that
    // convention here.
    virtual void System_WriteLog(const char* format, ...) = 0;                        // 5
    virtual bool System_ShellOpen(const char* target) = 0;                            // 6
    virtual void System_SaveScreenshot(const char* fileName) = 0;                     // 7
    // Setters and getters run in the same order of types, so a getter sits five slots after its
    // setter: System_SetBool is 8 and System_GetBool 13, System_SetString is 12 and
    // System_GetString 17. A type added to one row would break this spacing.
    virtual void System_SetBool(int state, bool value) = 0;                           // 8
    virtual void System_SetFunc(int state, QTM_Callback function) = 0;                // 9
    virtual void System_SetHwnd(int state, HWND window) = 0;                          // 10
    virtual void System_SetInt(int state, int32_t value) = 0;                         // 11
    virtual void System_SetString(int state, const char* text) = 0;                   // 12
    virtual bool System_GetBool(int state) = 0;                                       // 13
    virtual QTM_Callback System_GetFunc(int state) = 0;                               // 14
    virtual HWND System_GetHwnd(int state) = 0;                                       // 15
    virtual int32_t System_GetInt(int state) = 0;                                     // 16
    virtual const char* System_GetString(int state) = 0;                              // 17

    // A null result means there is nothing to use or release. On success size holds the byte
    // count, and the buffer belongs to the caller until it is passed to Resource_Release, as
    // Texture_Load does once the image is decoded.
    virtual void* Resource_Read(const char* name, uint32_t* size) = 0;                // 18
    virtual void Resource_Release(void* buffer) = 0;                                  // 19
    virtual bool Resource_AddPack(const char* packFile, const char* password) = 0;    // 20
    virtual void Resource_DropPack(const char* packFile) = 0;                         // 21
    virtual void Resource_DropAllPacks() = 0;                                         // 22
    // Shared buffer, valid until the next call; null when the path would not
    // fit in it (MAX_PATH).
    virtual const char* Resource_FullPath(const char* name) = 0;                      // 23
    virtual const char* Resource_FindFile(const char* wildcard) = 0;                  // 24
    virtual const char* Resource_FindFolder(const char* wildcard) = 0;                // 25

    // The six settings operations alternate, with each write in an even slot and the read of the
    // same type right after it.
    virtual void Ini_WriteInt(const char* section, const char* key, int32_t value) = 0;        // 26
    virtual int32_t Ini_ReadInt(const char* section, const char* key, int32_t fallback) = 0;   // 27
    virtual void Ini_WriteFloat(const char* section, const char* key, float value) = 0;        // 28
    virtual float Ini_ReadFloat(const char* section, const char* key, float fallback) = 0;     // 29
    virtual void Ini_WriteString(const char* section, const char* key, const char* value) = 0; // 30
    virtual const char* Ini_ReadString(const char* section, const char* key,
                                       const char* fallback) = 0;                              // 31

    virtual void Random_SetSeed(uint32_t seed) = 0;                                   // 32
    virtual int32_t Random_Integer(int32_t min, int32_t max) = 0;                     // 33
    virtual float Random_Real(float min, float max) = 0;                              // 34

    virtual float Timer_Time() = 0;                                                   // 35
    virtual float Timer_FrameDelta() = 0;                                             // 36
    virtual int32_t Timer_Fps() = 0;                                                  // 37

    // Sound: with size 0 the first argument names a resource, otherwise it
    // points at that many bytes of data.
    virtual QTM_Effect Effect_Load(const void* nameOrData, uint32_t size) = 0;        // 38
    virtual void Effect_Unload(QTM_Effect effect) = 0;                                // 39
    // Playing returns a channel, a different handle from the effect itself. Volume, pan, pitch,
    // pause and stop of what is now sounding go through the Channel_ operations with that value.
    virtual QTM_Channel Effect_Play(QTM_Effect effect) = 0;                           // 40
    virtual QTM_Channel Effect_PlayTuned(QTM_Effect effect, int32_t volume, int32_t pan,
                                         float pitch, bool loop) = 0;                 // 41
    virtual QTM_Music Music_Load(const void* nameOrData, uint32_t size) = 0;          // 42
    virtual void Music_Unload(QTM_Music music) = 0;                                   // 43
    virtual QTM_Channel Music_Play(QTM_Music music, bool loop, int32_t volume,
                                   int32_t order, int32_t row) = 0;                   // 44
    virtual void Music_SetAmplify(QTM_Music music, int32_t amplify) = 0;              // 45
    virtual int32_t Music_GetAmplify(QTM_Music music) = 0;                            // 46
    virtual int32_t Music_GetOrderCount(QTM_Music music) = 0;                         // 47
    virtual void Music_SetPosition(QTM_Music music, int32_t order, int32_t row) = 0;  // 48
    virtual bool Music_GetPosition(QTM_Music music, int32_t* order, int32_t* row) = 0; // 49
    virtual void Music_SetInstrumentVolume(QTM_Music music, int32_t instrument,
                                           int32_t volume) = 0;                       // 50
    virtual int32_t Music_GetInstrumentVolume(QTM_Music music, int32_t instrument) = 0; // 51
    virtual void Music_SetChannelVolume(QTM_Music music, int32_t channel, int32_t volume) = 0; // 52
    virtual int32_t Music_GetChannelVolume(QTM_Music music, int32_t channel) = 0;     // 53
    virtual QTM_Stream Stream_Load(const void* nameOrData, uint32_t size) = 0;        // 54
    virtual void Stream_Unload(QTM_Stream stream) = 0;                                // 55
    virtual QTM_Channel Stream_Play(QTM_Stream stream, bool loop, int32_t volume) = 0; // 56
    // The Channel_ operations from here on serve effects, music and streams alike, because the
    // play calls of all three return a QTM_Channel.
    virtual void Channel_SetPan(QTM_Channel channel, int32_t pan) = 0;                // 57
    virtual void Channel_SetVolume(QTM_Channel channel, int32_t volume) = 0;          // 58
    virtual void Channel_SetPitch(QTM_Channel channel, float pitch) = 0;              // 59
    virtual void Channel_Pause(QTM_Channel channel) = 0;                              // 60
    virtual void Channel_Resume(QTM_Channel channel) = 0;                             // 61
    virtual void Channel_Stop(QTM_Channel channel) = 0;                               // 62
    virtual void Channel_PauseAll() = 0;                                              // 63
    virtual void Channel_ResumeAll() = 0;                                             // 64
    virtual void Channel_StopAll() = 0;                                               // 65
    virtual bool Channel_IsPlaying(QTM_Channel channel) = 0;                          // 66
    virtual float Channel_GetLength(QTM_Channel channel) = 0;                         // 67
    virtual float Channel_GetPosition(QTM_Channel channel) = 0;                       // 68
    virtual void Channel_SetPosition(QTM_Channel channel, float seconds) = 0;         // 69
    virtual void Channel_Slide(QTM_Channel channel, float seconds, int32_t volume,
                               int32_t pan, float pitch) = 0;                         // 70
    virtual bool Channel_IsSliding(QTM_Channel channel) = 0;                          // 71

    // Gives the stored position from the recorded input, not a fresh cursor reading. Either
    // pointer may be null if only one coordinate is wanted.
    virtual void Input_GetMouse(float* x, float* y) = 0;                              // 72
    // Takes client coordinates of the engine's window and cuts off fractions, so 10.9 becomes 10.
    // Without a window nothing happens. The stored position is not changed by the call itself; it
    // follows when a move event is recorded.
    virtual void Input_SetMouse(float x, float y) = 0;                                // 73
    // Sum of the notches recorded since the last clear: 2 up and 3 down give -1.
    virtual int32_t Input_GetWheel() = 0;                                             // 74
    virtual bool Input_IsMouseInside() = 0;                                           // 75
    // Tells whether the key or mouse button went down since the last clear. A quick tap can make
    // this and Input_WasReleased both true in one frame, even though Input_IsDown is already
    // false. Codes outside 0..255 give false.
    virtual bool Input_WasPressed(int32_t key) = 0;                                   // 76
    virtual bool Input_WasReleased(int32_t key) = 0;                                  // 77
    virtual bool Input_IsDown(int32_t key) = 0;                                       // 78
    virtual const char* Input_KeyName(int32_t key) = 0;                               // 79
    // Changed by key and button presses, auto-repeats included; releases leave it as it is. It is
    // 0 after a clear.
    virtual int32_t Input_LastKey() = 0;                                              // 80
    virtual int32_t Input_LastChar() = 0;                                             // 81
    // Call it until it returns false to drain the queue, oldest event first. On false the target
    // is left unwritten.
    virtual bool Input_PopEvent(EngineInputEvent* event) = 0;                         // 82
    virtual void Input_SetCursor(HCURSOR cursor) = 0;                                 // 83

    // Drawing belongs between a true result and Gfx_EndScene; false means that no scene was
    // opened.
    virtual bool Gfx_BeginScene(QTM_Target target) = 0;                               // 84
    virtual void Gfx_EndScene() = 0;                                                  // 85
    // The reserved entries hold slot numbers and must stay. Without this one Gfx_Clear would move
    // from 90 to 89, and a caller going by slot would reach Gfx_Reserved5 instead. With 4-byte
    // pointers slot 90 lies at byte offset 360.
    virtual void Gfx_Reserved1(uint32_t) = 0;                                         // 86
    virtual void Gfx_Reserved2(uint32_t) = 0;                                         // 87
    virtual void Gfx_Reserved3() = 0;                                                 // 88
    virtual void Gfx_Reserved4() = 0;                                                 // 89
    virtual void Gfx_Clear(uint32_t color) = 0;                                       // 90
    virtual void Gfx_Reserved5() = 0;                                                 // 91
    virtual void Gfx_DrawLine(float x1, float y1, float x2, float y2, uint32_t color,
                              float z) = 0;                                           // 92
    virtual void Gfx_DrawTriangle(const EngineTriangle* triangle) = 0;                // 93
    virtual void Gfx_DrawQuadAlt(const EngineQuad* quad, uint32_t ignored) = 0;       // 94
    virtual void Gfx_DrawQuad(const EngineQuad* quad) = 0;                            // 95
    // The vectors are passed by value, so their layout is part of the call: caller and engine must
    // agree on the library's std::vector as well as on the slot.
    virtual void Gfx_Reserved6(uint32_t, uint32_t, uint32_t, uint32_t,
                               std::vector<uint32_t>, std::vector<uint32_t>) = 0;     // 96
    virtual void Gfx_Reserved7(uint32_t, uint32_t, uint32_t) = 0;                     // 97
    virtual int32_t Gfx_Reserved8(uint32_t, uint32_t) = 0;                            // 98
    virtual void Gfx_Reserved9() = 0;                                                 // 99
    virtual void Gfx_Reserved10(uint32_t, uint32_t, uint32_t) = 0;                    // 100
    // Returns the place to write vertices to, or null when no batch could be started. Test it
    // before writing; Gfx_CommitBatch then takes the number of primitives, not of vertices.
    virtual EngineVertex* Gfx_BeginBatch(int32_t primitiveType, QTM_Texture texture,
                                         QTM_Texture secondTexture, int32_t blend,
                                         int32_t* maxPrimitives) = 0;                 // 101
    virtual void Gfx_Reserved11() = 0;                                                // 102
    virtual void Gfx_Reserved12() = 0;                                                // 103
    virtual void Gfx_CommitBatch(int32_t primitives) = 0;                             // 104
    virtual void Gfx_SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 105
    virtual void Gfx_SetViewTransform(float x, float y, float dx, float dy, float rotation,
                                      float hscale, float vscale) = 0;                // 106
    virtual QTM_Target Target_Create(int32_t width, int32_t height, bool depthBuffer) = 0; // 107
    virtual void Target_Destroy(QTM_Target target) = 0;                               // 108
    virtual QTM_Texture Target_Texture(QTM_Target target) = 0;                        // 109
    virtual QTM_Texture Texture_Create(int32_t width, int32_t height) = 0;            // 110
    // Size 0 makes the first argument a resource name, as with the sound loaders. Nothing is
    // shared between loads: the same name loaded twice gives two textures, and each needs its own
    // Texture_Destroy. A result of 0 means failure.
    virtual QTM_Texture Texture_Load(const void* nameOrData, uint32_t size, bool mipmaps) = 0; // 111
    virtual void Texture_Destroy(QTM_Texture texture) = 0;                            // 112
    // With imageSize true this is the width of the picture in the file, known for loaded textures
    // only; with false it is the width of the texture itself, which can be larger. Use the second
    // to turn pixels into texture coordinates. An unknown or zero handle gives 0.
    virtual int32_t Texture_Width(QTM_Texture texture, bool imageSize) = 0;           // 113
    virtual int32_t Texture_Height(QTM_Texture texture, bool imageSize) = 0;          // 114
    // The pointer leads to the first pixel of the chosen area and is valid until Texture_Unlock,
    // which must follow each lock that did not return null. Use readOnly just for reading, since
    // changes made under it may not reach the device's copy.
    virtual uint32_t* Texture_Lock(QTM_Texture texture, bool readOnly, int32_t left, int32_t top,
                                   int32_t width, int32_t height) = 0;                // 115
    virtual void Texture_Unlock(QTM_Texture texture) = 0;                             // 116

protected:
    // Protected, so that only a derived class can be constructed or destroyed.
    QTM() = default;
    ~QTM() = default;
};
