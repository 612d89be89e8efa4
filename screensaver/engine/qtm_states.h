#pragma once

// Identifiers of the engine's states, one numbering across all kinds. Each
// kind has its own setter and getter; other numbers are ignored by setters
// and read as 0, false or null.
namespace qtm_state {

// bool
constexpr int Windowed = 1;
constexpr int DepthBuffer = 2;
constexpr int TextureFilter = 3;
constexpr int UseSound = 4;
constexpr int KeepRunningInactive = 5;
constexpr int HideMouse = 6;
constexpr int ClampTextures = 51;
constexpr int FramePacingEnabled = 52;

// function
constexpr int FrameFunction = 8;
constexpr int RenderFunction = 9;
constexpr int FocusLostFunction = 10;
constexpr int FocusGainedFunction = 11;
constexpr int GraphicsRestoredFunction = 12;
constexpr int ExitRequestFunction = 13;
constexpr int AfterToggleFunction = 14;
constexpr int BeforeToggleFunction = 53;

// window
constexpr int EngineWindow = 15;
constexpr int ParentWindow = 16;

// int
constexpr int ScreenWidth = 17;
constexpr int ScreenHeight = 18;
constexpr int ColourDepth = 19;
constexpr int SampleRate = 20;
constexpr int EffectVolume = 21;
constexpr int MusicVolume = 22;
constexpr int StreamVolume = 23;
constexpr int FrameRate = 24;
constexpr int PowerStatus = 25;

// text
constexpr int IconName = 26;
constexpr int WindowTitle = 27;
constexpr int IniFile = 28;
constexpr int LogFile = 29;
constexpr int ApplicationFolder = 30;

// Frame-rate settings besides a number of frames per second.
constexpr int FrameRateUnlimited = 0;
constexpr int FrameRateVerticalSync = -1;

// Power status besides a battery percentage.
constexpr int PowerOnMains = -1;
constexpr int PowerUnknown = -2;

} // namespace qtm_state
