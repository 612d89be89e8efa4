/*
 * Graphics start picks a format for each mode, fills one set of present parameters for windowed
 * and one for full screen, and points presentParameters_ at the set in use. The device is created
 * from that set, then the window is placed and the resources are made. Later switches edit the
 * sets or move the pointer, then call restoreDevice, because Direct3D takes new parameters only at
 * creation or reset. D3DFMT_UNKNOWN in either set marks a mode that cannot be used.
 */
#include "screensaver/engine/graphics/format.h"
#include "screensaver/engine/graphics/pixel_projection.h"
#include "screensaver/engine/qtm_impl.h"

#include "screensaver/d3dx8/direct3d8_runtime.h"

// Opening the Direct3D 8 device on the engine window: adapter checks, the
// desktop and full-screen formats, both sets of present parameters, window
// placement, and the switches that reset the device with other parameters.

bool QTM_Impl::startGraphics()
{
    direct3D_ = d3dx8::createDirect3D8();
    if (direct3D_ == nullptr) {
        fail("Can't create D3D interface");
        return false;
    }

    D3DADAPTER_IDENTIFIER8 identifier = {};
    if (SUCCEEDED(direct3D_->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier))) {
        System_WriteLog("D3D Driver: %s", identifier.Driver);
        System_WriteLog("Description: %s", identifier.Description);
        // Each half of the driver version packs two 16-bit numbers, so a HighPart of 0x00060005 is
        // logged as "6.5" before the two parts of LowPart.
        const LARGE_INTEGER version = identifier.DriverVersion;
        System_WriteLog("Version: %d.%d.%d.%d", HIWORD(version.HighPart), LOWORD(version.HighPart),
                        HIWORD(version.LowPart), LOWORD(version.LowPart));
    }

    // Zeroed first, so a failed query reads as 0 texture stages and is refused by the check below.
    D3DCAPS8 caps = {};
    direct3D_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    System_WriteLog("MaxSimultaneousTextures: %d", static_cast<int>(caps.MaxSimultaneousTextures));
    if (caps.MaxSimultaneousTextures < 2) {
        fail("Single pass multitexturing not supported");
        return false;
    }

    // A desktop format of rank 0, such as a palettized one, counts as unknown just like a failed
    // query. That ends the start only when windowed; in full screen the error is recorded and the
    // start goes on, with switching to a window disabled.
    D3DDISPLAYMODE desktopMode = {};
    const bool desktopKnown = SUCCEEDED(direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode)) &&
                              backBufferFormatRank(desktopMode.Format) != 0;
    if (!desktopKnown) {
        fail("Can't determine desktop video mode");
        if (windowed_)
            return false;
    }

    // The search reads colourDepth_ as the requested depth, so it must run before that field is
    // overwritten with the depth of the chosen format. A missing mode is fatal only when starting
    // in full screen.
    const D3DFORMAT fullScreenFormat = findFullScreenFormat();
    if (fullScreenFormat == D3DFMT_UNKNOWN) {
        fail("Can't find appropriate full screen video mode");
        if (!windowed_)
            return false;
    }

    // A child window has no frame: it keeps exactly the screen size (the
    // parent's client area), so the back buffer is all the parent shows.
    // Framing it would enlarge the child past the parent, which clips the
    // picture's right and bottom edges.
    const bool framed = parentWindow_ == nullptr;
    // The frame is added so that the client area keeps the screen size: with left 100, width 800
    // and a 3-pixel dialog frame, right becomes 100 + 800 + 6 = 906.
    windowedRect_.right =
        windowedRect_.left + screenWidth_ + (framed ? 2 * GetSystemMetrics(SM_CXDLGFRAME) : 0);
    windowedRect_.bottom =
        windowedRect_.top + screenHeight_ +
        (framed ? GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME) : 0);
    fullScreenRect_ = RECT{0, 0, screenWidth_, screenHeight_};

    fillPresentParameters(desktopKnown ? &desktopMode : nullptr, fullScreenFormat);
    presentParameters_ = windowed_ ? &windowedPresent_ : &fullScreenPresent_;
    colourDepth_ = colourDepthOf(presentParameters_->BackBufferFormat);

    D3DXMatrixIdentity(&viewMatrix_);
    if (FAILED(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, presentParameters_, &device_))) {
        // resizeGraphics and the host's direct3DDevice test this pointer to learn whether a device
        // exists, so it must be null after a failure.
        device_ = nullptr;
        fail("Can't create D3D device");
        return false;
    }

    placeWindow();
    System_WriteLog("Mode: %d x %d x %s\n", screenWidth_, screenHeight_, backBufferFormatName(fullScreenFormat));

    sceneOpen_ = false;
    vertexArray_ = nullptr;
    // Uses the current size fields, which resizeGraphics may have changed while a child window was
    // being placed.
    setProjection(screenWidth_, screenHeight_);
    D3DXMatrixIdentity(&viewMatrix_);

    // Placing a window may already have made the resources (a resize of a
    // child restores the device); release those before making them again.
    releaseResources();
    if (!createResources())
        return false;
    Gfx_Clear(0);
    return true;
}

void QTM_Impl::fillPresentParameters(const D3DDISPLAYMODE* desktopMode, D3DFORMAT fullScreenFormat)
{
    const bool verticalSync = frameRate_ == qtm_state::FrameRateVerticalSync;

    // Clearing the whole structure leaves the refresh rate and presentation interval at 0, which
    // Direct3D 8 requires of a windowed device. Vertical sync in a window is therefore chosen
    // through the swap effect alone.
    windowedPresent_ = D3DPRESENT_PARAMETERS{};
    windowedPresent_.BackBufferWidth = screenWidth_;
    windowedPresent_.BackBufferHeight = screenHeight_;
    windowedPresent_.BackBufferFormat = desktopMode != nullptr ? desktopMode->Format : D3DFMT_UNKNOWN;
    // The copying swap effects allow exactly one back buffer.
    windowedPresent_.BackBufferCount = 1;
    windowedPresent_.MultiSampleType = D3DMULTISAMPLE_NONE;
    windowedPresent_.SwapEffect = verticalSync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
    windowedPresent_.hDeviceWindow = window_;
    windowedPresent_.Windowed = TRUE;
    windowedPresent_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

    fullScreenPresent_ = D3DPRESENT_PARAMETERS{};
    fullScreenPresent_.BackBufferWidth = screenWidth_;
    fullScreenPresent_.BackBufferHeight = screenHeight_;
    fullScreenPresent_.BackBufferFormat = fullScreenFormat;
    fullScreenPresent_.BackBufferCount = 1;
    fullScreenPresent_.MultiSampleType = D3DMULTISAMPLE_NONE;
    fullScreenPresent_.SwapEffect = verticalSync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_FLIP;
    fullScreenPresent_.hDeviceWindow = window_;
    fullScreenPresent_.Windowed = FALSE;
    fullScreenPresent_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    fullScreenPresent_.FullScreen_RefreshRateInHz = 0;  // the default refresh rate
    fullScreenPresent_.FullScreen_PresentationInterval =
        verticalSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    // Both sets get the depth buffer, so it is still there after a switch between window and full
    // screen.
    if (depthBuffer_) {
        for (D3DPRESENT_PARAMETERS* parameters : {&windowedPresent_, &fullScreenPresent_}) {
            parameters->EnableAutoDepthStencil = TRUE;
            parameters->AutoDepthStencilFormat = D3DFMT_D16;
        }
    }
}

// Finds the highest-ranked format among the adapter's modes of exactly the screen size, or
// D3DFMT_UNKNOWN when none matches. Modes that differ only in refresh rate tie, and the first one
// stays.
D3DFORMAT QTM_Impl::findFullScreenFormat() const
{
    D3DFORMAT best = D3DFMT_UNKNOWN;
    const UINT modes = direct3D_->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT index = 0; index < modes; ++index) {
        D3DDISPLAYMODE mode;
        if (FAILED(direct3D_->EnumAdapterModes(D3DADAPTER_DEFAULT, index, &mode)))
            continue;
        if (static_cast<int32_t>(mode.Width) != screenWidth_ || static_cast<int32_t>(mode.Height) != screenHeight_)
            continue;
        const int rank = backBufferFormatRank(mode.Format);
        // A request for 16 bits caps the rank at 3. With R5G6B5 (1), X1R5G5B5 (2) and X8R8G8B8 (4)
        // on offer, the last is skipped and X1R5G5B5 wins. A request for 32 bits has no lower
        // bound, so it falls back to a 16-bit format when nothing better exists.
        if (colourDepth_ == 16 && rank > backBufferFormatRank(D3DFMT_A1R5G5B5))
            continue;
        if (rank > backBufferFormatRank(best))
            best = mode.Format;
    }
    return best;
}

void QTM_Impl::placeWindow()
{
    if (windowed_) {
        SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(windowedStyle_));
        SetWindowLongA(window_, GWL_EXSTYLE, GetWindowLongA(window_, GWL_EXSTYLE) & ~WS_EX_TOPMOST);
        // SWP_FRAMECHANGED makes Windows apply the style set above; without it the old frame could
        // remain. The call also sends the size messages that can lead back into resizeGraphics for
        // a child.
        SetWindowPos(window_, HWND_NOTOPMOST, windowedRect_.left, windowedRect_.top,
                     windowedRect_.right - windowedRect_.left, windowedRect_.bottom - windowedRect_.top,
                     SWP_FRAMECHANGED);
    } else {
        SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(fullScreenStyle_));
        SetWindowLongA(window_, GWL_EXSTYLE, GetWindowLongA(window_, GWL_EXSTYLE) | WS_EX_TOPMOST);
        SetWindowPos(window_, HWND_TOPMOST, 0, 0, fullScreenRect_.right, fullScreenRect_.bottom, SWP_FRAMECHANGED);
    }
}

void QTM_Impl::setProjection(int32_t width, int32_t height)
{
    // Flipping y makes it negative, so the shift by the full height brings it back between bottom
    // 0 and top height; the extra 0.5 is the half-pixel alignment. At height 600 the shift is
    // 600.5.
    projectionMatrix_ = pixelProjection(static_cast<float>(height) + 0.5f, 0.0f, static_cast<float>(width), 0.0f,
                                        static_cast<float>(height));
}

void QTM_Impl::resizeGraphics(int32_t width, int32_t height)
{
    // Only a child window follows its size; a top-level one keeps its mode.
    if (parentWindow_ == nullptr)
        return;
    // Only the windowed set follows, since a window with a parent runs windowed. Before the device
    // exists the new size is just stored, and graphics start then builds its parameters from it.
    windowedPresent_.BackBufferWidth = width;
    windowedPresent_.BackBufferHeight = height;
    screenWidth_ = width;
    screenHeight_ = height;
    setProjection(width, height);
    if (device_ != nullptr)
        restoreDevice();
}

void QTM_Impl::switchDeviceWindowed(bool windowed)
{
    // Without a usable mode on one side there is nothing to switch to.
    if (windowedPresent_.BackBufferFormat == D3DFMT_UNKNOWN || fullScreenPresent_.BackBufferFormat == D3DFMT_UNKNOWN)
        return;
    // Remembers where the user left the window, so that placeWindow can put it back there on
    // return. It must be read before the style and the device change.
    if (windowed_ && !windowed)
        GetWindowRect(window_, &windowedRect_);
    windowed_ = windowed;
    presentParameters_ = windowed ? &windowedPresent_ : &fullScreenPresent_;
    // The two modes can differ in depth: an X8R8G8B8 desktop gives 32, while an R5G6B5 full-screen
    // mode gives 16.
    colourDepth_ = colourDepthOf(presentParameters_->BackBufferFormat);
    SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(windowed ? windowedStyle_ : fullScreenStyle_));
    restoreDevice();
    placeWindow();
}

void QTM_Impl::switchDevicePresentation(int32_t newFrameRate)
{
    // Both sets are changed whichever is in use, so a later switch between window and full screen
    // keeps the sync choice. The interval is set for full screen only, as the windowed one must
    // stay 0.
    if (newFrameRate == qtm_state::FrameRateVerticalSync) {
        windowedPresent_.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        fullScreenPresent_.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        fullScreenPresent_.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    } else {
        windowedPresent_.SwapEffect = D3DSWAPEFFECT_COPY;
        fullScreenPresent_.SwapEffect = D3DSWAPEFFECT_FLIP;
        fullScreenPresent_.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    restoreDevice();
}
