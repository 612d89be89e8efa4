/*
 * Stores and reports the engine's states, with a setter and a getter for each value type. A setter
 * picks the member by state number and, where the device, window or sound is already up, may also
 * apply the new value there. Some values are fixed once the thing they describe exists, and a late
 * change is dropped without an error. Setters ignore unknown state numbers; getters answer them
 * with false, 0 or null.
 */
#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/bounded_text.h"

#include <cstdio>

using namespace qtm_state;

void QTM_Impl::System_SetBool(int state, bool value)
{
    switch (state) {
    case Windowed:
        setWindowed(value);
        break;
    case DepthBuffer:
        // Taken only while there is no device; after that System_GetBool goes on returning the
        // earlier choice.
        if (!hasDevice())
            depthBuffer_ = value;
        break;
    case TextureFilter:
        textureFilter_ = value;
        if (hasDevice())
            applyTextureFilter();
        break;
    case UseSound:
        // Repeating the current value does not start or stop sound again. Before the window exists
        // only the flag changes.
        if (useSound_ != value) {
            useSound_ = value;
            if (window_ != nullptr) {
                if (value)
                    startSound();
                else
                    stopSound();
            }
        }
        break;
    case KeepRunningInactive:
        keepRunningInactive_ = value;
        break;
    case HideMouse:
        hideMouse_ = value;
        break;
    case ClampTextures:
        if (clampTextures_ != value) {
            clampTextures_ = value;
            if (hasDevice())
                applyTextureClamp();
        }
        break;
    case FramePacingEnabled:
        // Turning pacing off also zeroes the extra wait held in the clock, so a leftover value
        // does not outlast the setting.
        framePacingOn_ = value;
        if (!value)
            clock_.pacingExtraWait = 0;
        break;
    default:
        break;
    }
}

void QTM_Impl::setWindowed(bool windowed)
{
    // A child window is always windowed, and an open scene keeps its mode.
    if (isSceneOpen() || parentWindow_ != nullptr)
        return;
    // Without a device the choice is only stored. With one, windowed_ still holds the old mode
    // when switchDeviceWindowed is called.
    if (!hasDevice()) {
        windowed_ = windowed;
        return;
    }
    if (windowed != windowed_)
        switchDeviceWindowed(windowed);
}

void QTM_Impl::System_SetFunc(int state, QTM_Callback function)
{
    switch (state) {
    case FrameFunction: frameFunction_ = function; break;
    case RenderFunction: renderFunction_ = function; break;
    case FocusLostFunction: focusLostFunction_ = function; break;
    case FocusGainedFunction: focusGainedFunction_ = function; break;
    case GraphicsRestoredFunction: graphicsRestoredFunction_ = function; break;
    case ExitRequestFunction: exitRequestFunction_ = function; break;
    case AfterToggleFunction: afterToggleFunction_ = function; break;
    case BeforeToggleFunction: beforeToggleFunction_ = function; break;
    default: break;
    }
}

void QTM_Impl::System_SetHwnd(int state, HWND window)
{
    // The parent decides how the window is created, so it cannot change after.
    if (state == ParentWindow && window_ == nullptr)
        parentWindow_ = window;
}

void QTM_Impl::System_SetInt(int state, int32_t value)
{
    switch (state) {
    case ScreenWidth:
        if (!hasDevice())
            screenWidth_ = value;
        break;
    case ScreenHeight:
        if (!hasDevice())
            screenHeight_ = value;
        break;
    case ColourDepth:
        if (!hasDevice())
            colourDepth_ = value;
        break;
    case SampleRate:
        // The rate is fixed while the sound library is loaded; a value set then is dropped, not
        // kept for the next load.
        if (!isSoundLoaded())
            sampleRate_ = value;
        break;
    case EffectVolume:
        // Stored before the call below, which is given only the state and not the new volume. The
        // music and stream cases keep the same order.
        effectVolume_ = value;
        applySoundVolume(EffectVolume);
        break;
    case MusicVolume:
        musicVolume_ = value;
        applySoundVolume(MusicVolume);
        break;
    case StreamVolume:
        streamVolume_ = value;
        applySoundVolume(StreamVolume);
        break;
    case FrameRate:
        setFrameRate(value);
        break;
    default:
        break;
    }
}

void QTM_Impl::setFrameRate(int32_t value)
{
    // Inside an open scene the whole call is dropped: neither the rate nor the clock's period
    // changes.
    if (isSceneOpen())
        return;
    // Only a change of sign switches the device: 0 to 60 just stores the rate, while 60 to -1
    // compares true with false and switches. The switch comes before the store, so it receives the
    // new rate while frameRate_ still holds the old one.
    if (hasDevice() && (value < 0) != (frameRate_ < 0))
        switchDevicePresentation(value);
    frameRate_ = value;
    clock_.fixedFramePeriod = fixedFramePeriodFor(value);
}

void QTM_Impl::System_SetString(int state, const char* text)
{
    switch (state) {
    case IconName:
        // Keeps the caller's pointer, not a copy, so the string must stay valid for as long as the
        // name can be read.
        iconName_ = text;
        if (window_ != nullptr) {
            HICON icon = text != nullptr ? LoadIconA(module_, text) : LoadIcon(nullptr, IDI_APPLICATION);
            SetClassLongPtrA(window_, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
        }
        break;
    case WindowTitle:
        // A title is only shown: a long one is cut.
        copyCut(windowTitle_, text != nullptr ? text : "");
        if (window_ != nullptr)
            SetWindowTextA(window_, windowTitle_);
        break;
    case IniFile:
    case LogFile:
    case ApplicationFolder:
        setTextState(state, text);
        break;
    default:
        break;
    }
}

void QTM_Impl::setTextState(int state, const char* text)
{
    // A cut path would name another file, so paths that do not fit are
    // refused: a refused INI or log file leaves none set, a refused folder
    // keeps the old one.
    if (state == ApplicationFolder) {
        if (text != nullptr)
            copyWhole(applicationFolder_, text);
        return;
    }
    char* target = state == IniFile ? iniFile_ : logFile_;
    // Emptied before the checks, so an early return leaves no file set; null text thus turns the
    // INI or log file off.
    target[0] = '\0';
    if (text == nullptr)
        return;
    const char* fullPath = Resource_FullPath(text);
    if (fullPath == nullptr)
        return;
    if (state == IniFile) {
        copyWhole(iniFile_, fullPath);
        return;
    }
    char path[260];
    copyWhole(path, fullPath);
    // Mode "w" creates the log or empties an existing one, and the name is kept only if the file
    // opened. Setting the same log again clears what it held.
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fclose(file);
        copyWhole(logFile_, path);
    }
}

bool QTM_Impl::System_GetBool(int state)
{
    switch (state) {
    case Windowed: return windowed_;
    case DepthBuffer: return depthBuffer_;
    case TextureFilter: return textureFilter_;
    case UseSound: return useSound_;
    case KeepRunningInactive: return keepRunningInactive_;
    case HideMouse: return hideMouse_;
    case ClampTextures: return clampTextures_;
    default: return false;
    }
}

QTM_Callback QTM_Impl::System_GetFunc(int state)
{
    switch (state) {
    case FrameFunction: return frameFunction_;
    case RenderFunction: return renderFunction_;
    case FocusLostFunction: return focusLostFunction_;
    case FocusGainedFunction: return focusGainedFunction_;
    case ExitRequestFunction: return exitRequestFunction_;
    default: return nullptr;
    }
}

HWND QTM_Impl::System_GetHwnd(int state)
{
    switch (state) {
    case EngineWindow: return window_;
    case ParentWindow: return parentWindow_;
    default: return nullptr;
    }
}

int32_t QTM_Impl::System_GetInt(int state)
{
    switch (state) {
    case ScreenWidth: return screenWidth_;
    case ScreenHeight: return screenHeight_;
    case ColourDepth: return colourDepth_;
    case SampleRate: return sampleRate_;
    case EffectVolume: return effectVolume_;
    case MusicVolume: return musicVolume_;
    case StreamVolume: return streamVolume_;
    case FrameRate: return frameRate_;
    case PowerStatus: return powerStatus_;
    default: return 0;
    }
}

const char* QTM_Impl::System_GetString(int state)
{
    switch (state) {
    case IconName: return iconName_;
    case WindowTitle: return windowTitle_;
    // An empty path buffer means not set and is reported as null, unlike the title, which is
    // returned even when empty.
    case IniFile: return iniFile_[0] != '\0' ? iniFile_ : nullptr;
    case LogFile: return logFile_[0] != '\0' ? logFile_ : nullptr;
    case ApplicationFolder: return applicationFolder_[0] != '\0' ? applicationFolder_ : nullptr;
    default: return nullptr;
    }
}
