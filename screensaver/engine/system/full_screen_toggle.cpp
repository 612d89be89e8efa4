#include "screensaver/engine/qtm_impl.h"

bool QTM_Impl::toggleFullScreen()
{
    fullScreenReturnTime_ = -1.0f;
    fullScreenReturnPending_ = false;
    if (beforeToggleFunction_ != nullptr && !beforeToggleFunction_())
        return false;
    System_SetBool(qtm_state::Windowed, !windowed_);
    if (afterToggleFunction_ != nullptr)
        afterToggleFunction_();
    return true;
}

void QTM_Impl::onActivate(WPARAM wParam)
{
    const bool activated = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0;
    if (activated != active_ && hasDirect3D()) {
        active_ = activated;
        QTM_Callback handler = activated ? focusGainedFunction_ : focusLostFunction_;
        if (handler != nullptr)
            handler();
    }

    // After a Win+Tab switch made the window windowed, coming back to it
    // returns to full screen a second later; leaving it again cancels that.
    if (activated) {
        if (fullScreenReturnPending_ && windowed_)
            fullScreenReturnTime_ = Timer_Time() + 1.0f;
        else
            fullScreenReturnTime_ = -1.0f;
    } else {
        if (fullScreenReturnPending_ && windowed_ && fullScreenReturnTime_ > 0.0f && window_ != nullptr)
            ShowWindow(window_, SW_MINIMIZE);
        fullScreenReturnTime_ = -1.0f;
    }
}
