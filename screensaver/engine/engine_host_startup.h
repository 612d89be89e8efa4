#pragma once

#include <windows.h>
#include <d3d8.h>

class QTM;
class QTM_Impl;

// Where the engine window is created, from the geometry just computed: a
// visible child covering the screen size at the parent's origin, a centred
// captioned pop-up when windowed, or a top-most pop-up that graphics start
// sizes when full screen.
struct EngineWindowPlacement {
    DWORD extendedStyle;
    DWORD style;
    RECT rect;
    HWND parent;
};

// The engine as an application host sees it when the host creates the
// engine window itself and runs the engine's start-up steps in it (those of
// System_Initiate, without sound), then handles that window's messages in
// its own procedure alike with the engine's. Everything else of the engine
// stays behind the QTM interface.
class EngineHostStartup {
public:
    static constexpr const char* kWindowClassName = "QTM__WNDCLASS";

    // Over the engine that exists now, without adding a reference: the
    // host's window procedure and keyboard hook run before the engine is
    // created and after its last release too, so check exists() first.
    EngineHostStartup();
    bool exists() const { return engine_ != nullptr; }
    // The engine's interface, or null when none exists.
    QTM* engine() const;

    // --- start-up, in this order -------------------------------------------
    // Registers "QTM__WNDCLASS" with the host's procedure; logs and keeps the
    // error text on failure.
    bool registerWindowClass(WNDPROC procedure);
    // A start-up step of the host's own failed: the text is logged and kept
    // as the engine's error text, like the engine's own failures.
    void recordFailure(const char* text);
    // Rectangles and styles for the screen size, then where the window goes.
    void computeWindowGeometry();
    EngineWindowPlacement windowPlacement() const;
    static void paintBlack(HWND window);
    // Makes the window the host created the engine window.
    void adoptWindow(HWND window);
    void raiseTimerResolution();
    void startPowerProbe();
    void startInput();
    bool startGraphics();
    // Time 0 and the frame counts restarted at the current clock.
    void restartFrameClock();
    // The device graphics start opened (null before): the renderer draws on
    // it. No reference is added.
    IDirect3DDevice8* direct3DDevice() const;

    // --- the host's window procedure and keyboard hook ----------------------
    // Creation, destruction, size, activation, painting and the cursor, as
    // the engine answers them; false for any other message.
    bool answerBasicMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer);
    // Turns an input message into an engine event; false when it is none.
    bool postInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool toggleFullScreen();
    bool isActive() const;
    // Closing through the system menu: the engine stops counting as active.
    void deactivate();
    // A Win+Tab switch made the window windowed: return to full screen later.
    void setFullScreenReturnPending(bool pending);

private:
    QTM_Impl* engine_;
};
