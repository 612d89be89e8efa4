#pragma once

#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/ph/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

// One engine per test, released at the end so that the next test starts
// from a fresh object; messages left behind (WM_QUIT after a destroyed
// window) are drained so they cannot end the next frame loop.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = QTM::create();
        impl = QTM_Impl::instance();
    }

    void TearDown() override
    {
        engine->Release();
        EXPECT_EQ(QTM_Impl::instance(), nullptr);
        drainMessages();
    }

    static void drainMessages()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The temporary folder as a Windows path with a trailing backslash.
    std::string windowsPath(const std::string& name = "") const
    {
        std::string path = folder.path() + name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }

    // A plain visible top-level window standing in for a host's window.
    static HWND makeHostWindow(const char* className, int width, int height)
    {
        WNDCLASSA hostClass = {};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.hInstance = GetModuleHandleA(nullptr);
        hostClass.lpszClassName = className;
        RegisterClassA(&hostClass);
        return CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               hostClass.hInstance, nullptr);
    }

    static void destroyHostWindow(HWND window, const char* className)
    {
        if (window == nullptr)
            return;
        DestroyWindow(window);
        UnregisterClassA(className, GetModuleHandleA(nullptr));
    }

    // The engine started as a program starts it (its own window with its own
    // procedure, input, graphics), but without sound.
    void initiateWithoutSound()
    {
        engine->System_SetBool(qtm_state::UseSound, false);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    }

    // The engine window as a host makes it, the saver's host among them: the
    // engine's class with a procedure that hands the engine its messages,
    // input started, and no graphics.
    void makeWindowAsAHost()
    {
        EngineHostStartup start = host();
        ASSERT_TRUE(start.registerWindowClass(hostProcedure)) << engine->System_GetErrorText();
        start.computeWindowGeometry();
        const EngineWindowPlacement placement = start.windowPlacement();
        const RECT& rect = placement.rect;
        HWND window = CreateWindowExA(placement.extendedStyle, EngineHostStartup::kWindowClassName, "",
                                      placement.style, rect.left, rect.top, rect.right - rect.left,
                                      rect.bottom - rect.top, placement.parent, nullptr, GetModuleHandleA(nullptr),
                                      nullptr);
        ASSERT_NE(window, nullptr);
        start.adoptWindow(window);
        start.startInput();
    }

    // The steps a host runs itself, on this test's engine.
    EngineHostStartup host() const { return EngineHostStartup(); }

    QTM* engine = nullptr;
    QTM_Impl* impl = nullptr;

private:
    static LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        EngineHostStartup engineSide;
        LRESULT answer = 0;
        if (engineSide.exists() && engineSide.answerBasicMessage(window, message, wParam, lParam, answer))
            return answer;
        if (engineSide.exists() && engineSide.postInputMessage(message, wParam, lParam))
            return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }

protected:
    TempFolder folder;
};
