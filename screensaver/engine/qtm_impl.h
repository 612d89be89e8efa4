#pragma once

#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/system/frame_clock.h"
#include "screensaver/engine/system/frame_pacing.h"
#include "screensaver/engine/graphics/records.h"
#include "screensaver/engine/input/frame_state.h"
#include "screensaver/engine/sound/kept_stream_data.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/resources/pack_list.h"

#include "screensaver/d3dx8/d3dx8.h"

#include <memory>

// The engine object behind QTM. Only files of screensaver/engine/ include
// this header: the rest of the program has the QTM interface, and a host that
// creates the window itself reaches the start-up steps and shared message
// handling through EngineHostStartup.
class QTM_Impl final : public QTM {
public:
    // The live engine, or null; does not add a reference.
    static QTM_Impl* instance();

    // --- the interface -----------------------------------------------------
    void Release() override;
    bool System_Initiate() override;
    void System_Finish() override;
    bool System_Start() override;
    const char* System_GetErrorText() override;
    void System_WriteLog(const char* format, ...) override;
    bool System_ShellOpen(const char* target) override;
    void System_SaveScreenshot(const char* fileName) override;
    void System_SetBool(int state, bool value) override;
    void System_SetFunc(int state, QTM_Callback function) override;
    void System_SetHwnd(int state, HWND window) override;
    void System_SetInt(int state, int32_t value) override;
    void System_SetString(int state, const char* text) override;
    bool System_GetBool(int state) override;
    QTM_Callback System_GetFunc(int state) override;
    HWND System_GetHwnd(int state) override;
    int32_t System_GetInt(int state) override;
    const char* System_GetString(int state) override;

    void* Resource_Read(const char* name, uint32_t* size) override;
    void Resource_Release(void* buffer) override;
    bool Resource_AddPack(const char* packFile, const char* password) override;
    void Resource_DropPack(const char* packFile) override;
    void Resource_DropAllPacks() override;
    const char* Resource_FullPath(const char* name) override;
    const char* Resource_FindFile(const char* wildcard) override;
    const char* Resource_FindFolder(const char* wildcard) override;

    void Ini_WriteInt(const char* section, const char* key, int32_t value) override;
    int32_t Ini_ReadInt(const char* section, const char* key, int32_t fallback) override;
    void Ini_WriteFloat(const char* section, const char* key, float value) override;
    float Ini_ReadFloat(const char* section, const char* key, float fallback) override;
    void Ini_WriteString(const char* section, const char* key, const char* value) override;
    const char* Ini_ReadString(const char* section, const char* key, const char* fallback) override;

    void Random_SetSeed(uint32_t seed) override;
    int32_t Random_Integer(int32_t min, int32_t max) override;
    float Random_Real(float min, float max) override;

    float Timer_Time() override;
    float Timer_FrameDelta() override;
    int32_t Timer_Fps() override;

    QTM_Effect Effect_Load(const void* nameOrData, uint32_t size) override;
    void Effect_Unload(QTM_Effect effect) override;
    QTM_Channel Effect_Play(QTM_Effect effect) override;
    QTM_Channel Effect_PlayTuned(QTM_Effect effect, int32_t volume, int32_t pan, float pitch,
                                 bool loop) override;
    QTM_Music Music_Load(const void* nameOrData, uint32_t size) override;
    void Music_Unload(QTM_Music music) override;
    QTM_Channel Music_Play(QTM_Music music, bool loop, int32_t volume, int32_t order,
                           int32_t row) override;
    void Music_SetAmplify(QTM_Music music, int32_t amplify) override;
    int32_t Music_GetAmplify(QTM_Music music) override;
    int32_t Music_GetOrderCount(QTM_Music music) override;
    void Music_SetPosition(QTM_Music music, int32_t order, int32_t row) override;
    bool Music_GetPosition(QTM_Music music, int32_t* order, int32_t* row) override;
    void Music_SetInstrumentVolume(QTM_Music music, int32_t instrument, int32_t volume) override;
    int32_t Music_GetInstrumentVolume(QTM_Music music, int32_t instrument) override;
    void Music_SetChannelVolume(QTM_Music music, int32_t channel, int32_t volume) override;
    int32_t Music_GetChannelVolume(QTM_Music music, int32_t channel) override;
    QTM_Stream Stream_Load(const void* nameOrData, uint32_t size) override;
    void Stream_Unload(QTM_Stream stream) override;
    QTM_Channel Stream_Play(QTM_Stream stream, bool loop, int32_t volume) override;
    void Channel_SetPan(QTM_Channel channel, int32_t pan) override;
    void Channel_SetVolume(QTM_Channel channel, int32_t volume) override;
    void Channel_SetPitch(QTM_Channel channel, float pitch) override;
    void Channel_Pause(QTM_Channel channel) override;
    void Channel_Resume(QTM_Channel channel) override;
    void Channel_Stop(QTM_Channel channel) override;
    void Channel_PauseAll() override;
    void Channel_ResumeAll() override;
    void Channel_StopAll() override;
    bool Channel_IsPlaying(QTM_Channel channel) override;
    float Channel_GetLength(QTM_Channel channel) override;
    float Channel_GetPosition(QTM_Channel channel) override;
    void Channel_SetPosition(QTM_Channel channel, float seconds) override;
    void Channel_Slide(QTM_Channel channel, float seconds, int32_t volume, int32_t pan,
                       float pitch) override;
    bool Channel_IsSliding(QTM_Channel channel) override;

    void Input_GetMouse(float* x, float* y) override;
    void Input_SetMouse(float x, float y) override;
    int32_t Input_GetWheel() override;
    bool Input_IsMouseInside() override;
    bool Input_WasPressed(int32_t key) override;
    bool Input_WasReleased(int32_t key) override;
    bool Input_IsDown(int32_t key) override;
    const char* Input_KeyName(int32_t key) override;
    int32_t Input_LastKey() override;
    int32_t Input_LastChar() override;
    bool Input_PopEvent(EngineInputEvent* event) override;
    void Input_SetCursor(HCURSOR cursor) override;

    bool Gfx_BeginScene(QTM_Target target) override;
    void Gfx_EndScene() override;
    void Gfx_Reserved1(uint32_t) override {}
    void Gfx_Reserved2(uint32_t) override {}
    void Gfx_Reserved3() override {}
    void Gfx_Reserved4() override {}
    void Gfx_Clear(uint32_t color) override;
    void Gfx_Reserved5() override {}
    void Gfx_DrawLine(float x1, float y1, float x2, float y2, uint32_t color, float z) override;
    void Gfx_DrawTriangle(const EngineTriangle* triangle) override;
    void Gfx_DrawQuadAlt(const EngineQuad* quad, uint32_t ignored) override;
    void Gfx_DrawQuad(const EngineQuad* quad) override;
    void Gfx_Reserved6(uint32_t, uint32_t, uint32_t, uint32_t, std::vector<uint32_t>,
                       std::vector<uint32_t>) override {}
    void Gfx_Reserved7(uint32_t, uint32_t, uint32_t) override {}
    int32_t Gfx_Reserved8(uint32_t, uint32_t) override { return -1; }
    void Gfx_Reserved9() override {}
    void Gfx_Reserved10(uint32_t, uint32_t, uint32_t) override {}
    EngineVertex* Gfx_BeginBatch(int32_t primitiveType, QTM_Texture texture, QTM_Texture secondTexture,
                                 int32_t blend, int32_t* maxPrimitives) override;
    void Gfx_Reserved11() override {}
    void Gfx_Reserved12() override {}
    void Gfx_CommitBatch(int32_t primitives) override;
    void Gfx_SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Gfx_SetViewTransform(float x, float y, float dx, float dy, float rotation, float hscale,
                              float vscale) override;
    QTM_Target Target_Create(int32_t width, int32_t height, bool depthBuffer) override;
    void Target_Destroy(QTM_Target target) override;
    QTM_Texture Target_Texture(QTM_Target target) override;
    QTM_Texture Texture_Create(int32_t width, int32_t height) override;
    QTM_Texture Texture_Load(const void* nameOrData, uint32_t size, bool mipmaps) override;
    void Texture_Destroy(QTM_Texture texture) override;
    int32_t Texture_Width(QTM_Texture texture, bool imageSize) override;
    int32_t Texture_Height(QTM_Texture texture, bool imageSize) override;
    uint32_t* Texture_Lock(QTM_Texture texture, bool readOnly, int32_t left, int32_t top, int32_t width,
                           int32_t height) override;
    void Texture_Unlock(QTM_Texture texture) override;

private:
    friend class QTM;
    // The host's way in: the start-up steps it runs in its own window and
    // the message handling its window procedure shares with ours.
    friend class EngineHostStartup;
    QTM_Impl();
    ~QTM_Impl();

    // The engine's own window procedure, registered by System_Initiate.
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // --- start-up steps (System_Initiate, and the host's own start-up) -----
    // Registers "QTM__WNDCLASS" with the given procedure; logs and keeps the
    // error text on failure.
    bool registerWindowClass(WNDPROC procedure);
    // Windowed and full-screen rectangles and styles for the screen size;
    // with a parent window the engine becomes a windowed child.
    void computeWindowGeometry();
    // Where the engine window is created, from the geometry just computed.
    EngineWindowPlacement windowPlacement() const;
    void raiseTimerResolution();
    void startPowerProbe();
    void startInput();
    bool startGraphics();
    // Time 0 and the frame counts restarted at the current clock.
    void restartFrameClock();
    // The engine's own window, with its own procedure (System_Initiate).
    bool createEngineWindow();
    bool startSound();

    // --- window messages handled alike by both window procedures -----------
    // Creation, destruction, size, activation, painting and the cursor.
    // False for any other message; otherwise `answer` is the result.
    bool answerBasicMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer);
    static void paintBlack(HWND window);
    void onActivate(WPARAM wParam);
    void onSetCursor(LPARAM lParam);
    void onPaint(HWND window);
    void onSize(WPARAM wParam, LPARAM lParam);
    // Turns one of the input messages into an event; false when the message
    // is not an input message. Keys the procedures handle themselves (the
    // Windows keys, Alt+F4, Alt+Enter) must be filtered before.
    bool postInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts one event; x, y are client
    // coordinates, or -1, -1 for keyboard events.
    void postInputEvent(int32_t key, int32_t type, int32_t scanCode, int32_t flags, int32_t x, int32_t y);
    bool toggleFullScreen();

    // --- internal ----------------------------------------------------------
    // Logs the message and keeps it as the error text.
    void fail(const char* format, ...);
    void refreshPowerStatus();
    // Whether the cursor is over the client area, or the mouse is captured:
    // once per pass of the frame loop.
    void updateMouseInside();
    void clearInput();

    void setWindowed(bool windowed);
    void setFrameRate(int32_t value);
    void setTextState(int state, const char* text);
    void closeFileSearch();
    const char* findEntry(const char* wildcard, bool folders);
    void* readFromDisk(const char* name, uint32_t* size);
    void stopPowerProbe();
    bool runsFrames() const;

    // Graphics block: the device side, filled in with the Direct3D 8 device.
    bool hasDirect3D() const;
    bool hasDevice() const;
    bool isSceneOpen() const;
    void releaseGraphics();
    void switchDeviceWindowed(bool windowed);
    void switchDevicePresentation(int32_t newFrameRate);
    void applyTextureFilter();
    void applyTextureClamp();
    void resizeGraphics(int32_t width, int32_t height);
    void saveBackBuffer(const char* path);
    void fillPresentParameters(const D3DDISPLAYMODE* desktopMode, D3DFORMAT fullScreenFormat);
    D3DFORMAT findFullScreenFormat() const;
    void placeWindow();
    void setProjection(int32_t width, int32_t height);
    bool createResources();
    void releaseResources();
    bool restoreDevice();
    bool selectRenderTarget(RenderTarget* target);
    RenderTarget* findRenderTarget(QTM_Target handle) const;
    void flushBatch(bool sceneEnds);
    void drawBatch(int32_t primitiveType, int32_t primitives);
    void applyBlendMode(int32_t mode);
    void bindTexture(DWORD stage, QTM_Texture texture);
    void setSecondStageTransform(const EngineQuad& quad);
    // Size of the loaded image (0 when the texture was not loaded) or of level 0.
    SIZE textureSize(QTM_Texture texture, bool imageSize) const;
    IDirect3DTexture8* loadTextureFromMemory(const void* data, uint32_t size, bool mipmaps, D3DXIMAGE_INFO* info);

    // Sound block: the audio library, filled in with it.
    bool isSoundLoaded() const;
    void stopSound();
    // All three global volumes (at start), or the one of a volume state.
    void applySoundVolumes();
    void applySoundVolume(int state);
    QTM_Effect decodeEffect(const void* data, uint32_t size);

    HINSTANCE module_;
    HWND window_ = nullptr;
    bool active_ = false;
    char errorText_[256] = {};
    char applicationFolder_[260] = {};
    char iniReadBuffer_[256] = {};

    QTM_Callback frameFunction_ = nullptr;
    QTM_Callback renderFunction_ = nullptr;
    QTM_Callback focusLostFunction_ = nullptr;
    QTM_Callback focusGainedFunction_ = nullptr;
    QTM_Callback graphicsRestoredFunction_ = nullptr;
    QTM_Callback exitRequestFunction_ = nullptr;
    QTM_Callback afterToggleFunction_ = nullptr;
    QTM_Callback beforeToggleFunction_ = nullptr;

    const char* iconName_ = nullptr;
    char windowTitle_[256] = "QTM";
    int32_t screenWidth_ = 800;
    int32_t screenHeight_ = 600;
    int32_t colourDepth_ = 32;
    bool windowed_ = false;
    bool depthBuffer_ = false;
    bool textureFilter_ = true;
    char iniFile_[260] = {};
    char logFile_[260] = {};
    bool useSound_ = true;
    int32_t sampleRate_ = 44100;
    int32_t effectVolume_ = 100;
    int32_t musicVolume_ = 100;
    int32_t streamVolume_ = 100;
    int32_t frameRate_ = 0;
    bool hideMouse_ = true;
    bool keepRunningInactive_ = false;
    HWND parentWindow_ = nullptr;
    HCURSOR cursor_;
    bool clampTextures_ = false;
    int32_t powerStatus_ = qtm_state::PowerUnknown;
    HMODULE systemLibrary_ = nullptr;
    using PowerStatusFunction = BOOL(WINAPI*)(LPSYSTEM_POWER_STATUS);
    PowerStatusFunction getSystemPowerStatus_ = nullptr;

    RECT windowedRect_ = {};
    DWORD windowedStyle_ = 0;
    RECT fullScreenRect_ = {};
    DWORD fullScreenStyle_ = 0;

    // Graphics block: device, buffers, targets, textures and the batch.
    D3DPRESENT_PARAMETERS* presentParameters_ = nullptr;
    D3DPRESENT_PARAMETERS windowedPresent_ = {};
    D3DPRESENT_PARAMETERS fullScreenPresent_ = {};
    IDirect3D8* direct3D_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
    IDirect3DIndexBuffer8* indexBuffer_ = nullptr;
    IDirect3DSurface8* savedBackBuffer_ = nullptr;
    IDirect3DSurface8* savedDepthSurface_ = nullptr;
    D3DXMATRIX viewMatrix_ = {};
    D3DXMATRIX projectionMatrix_ = {};
    RenderTarget* renderTargets_ = nullptr;
    RenderTarget* currentTarget_ = nullptr;
    LoadedTexture* loadedTextures_ = nullptr;
    bool sceneOpen_ = false;
    EngineVertex* vertexArray_ = nullptr;
    int32_t primitiveCount_ = 0;
    int32_t primitiveType_ = primitive_type::Quads;
    int32_t blendMode_ = -1;
    QTM_Texture texture_ = 0;
    QTM_Texture secondTexture_ = 0;

    // Sound block.
    HMODULE soundLibrary_ = nullptr;
    bool soundSilent_ = false;
    KeptStreamData keptStreams_;

    InputFrameState input_;

    char fullPathBuffer_[260] = {};
    ResourcePackList packs_;
    HANDLE searchHandle_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA searchRecord_ = {};

    FrameClock clock_;
    bool framePacingOn_ = false;
    int32_t startNesting_ = 0;
    bool fullScreenReturnPending_ = false;
    float fullScreenReturnTime_ = -1.0f;
    std::unique_ptr<FramePacing> pacing_;
    bool timerResolutionRaised_ = false;
};

