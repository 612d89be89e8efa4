/*
 * Forwards an application host's calls to the engine object, using friend access to reach its
 * private steps and fields. The engine pointer is looked up once, at construction: an instance
 * built before the engine exists stays empty even after the engine is created, and one kept past
 * the last release must not be used.
 */
#include "screensaver/engine/engine_host_startup.h"

#include "screensaver/engine/qtm_impl.h"

EngineHostStartup::EngineHostStartup() : engine_(QTM_Impl::instance()) {}

QTM* EngineHostStartup::engine() const { return engine_; }

bool EngineHostStartup::registerWindowClass(WNDPROC procedure) { return engine_->registerWindowClass(procedure); }
// The text goes in as an argument of "%s", not as the format, so a percent sign in a host's
// message is logged as it stands.
void EngineHostStartup::recordFailure(const char* text) { engine_->fail("%s", text); }
void EngineHostStartup::computeWindowGeometry() { engine_->computeWindowGeometry(); }
EngineWindowPlacement EngineHostStartup::windowPlacement() const { return engine_->windowPlacement(); }
void EngineHostStartup::paintBlack(HWND window) { QTM_Impl::paintBlack(window); }
void EngineHostStartup::adoptWindow(HWND window) { engine_->window_ = window; }
void EngineHostStartup::raiseTimerResolution() { engine_->raiseTimerResolution(); }
void EngineHostStartup::startPowerProbe() { engine_->startPowerProbe(); }
void EngineHostStartup::startInput() { engine_->startInput(); }
bool EngineHostStartup::startGraphics() { return engine_->startGraphics(); }
void EngineHostStartup::restartFrameClock() { engine_->restartFrameClock(); }
// Gives null both when there is no engine and when graphics start has not yet opened a device.
IDirect3DDevice8* EngineHostStartup::direct3DDevice() const { return engine_ != nullptr ? engine_->device_ : nullptr; }

bool EngineHostStartup::answerBasicMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& answer)
{
    return engine_->answerBasicMessage(window, message, wParam, lParam, answer);
}

bool EngineHostStartup::postInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return engine_->postInputMessage(message, wParam, lParam);
}

bool EngineHostStartup::toggleFullScreen() { return engine_->toggleFullScreen(); }
bool EngineHostStartup::isActive() const { return engine_->active_; }
// Only the flag changes here; the focus callbacks are not called.
void EngineHostStartup::deactivate() { engine_->active_ = false; }
void EngineHostStartup::setFullScreenReturnPending(bool pending) { engine_->fullScreenReturnPending_ = pending; }
