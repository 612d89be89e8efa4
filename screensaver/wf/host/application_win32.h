#pragma once

#include "screensaver/wf/host/application_base.h"

#include <windows.h>

#include <string>

namespace wf {

// The Windows host of an application. Creates the application window (a
// child of the engine's parent window when one is set), starts the engine's
// graphics and input in it, feeds the engine's input queue from its window
// procedure and forwards input to the parent window. Its constructor
// installs the Win+Tab keyboard hook and registers this object as the host.
class ApplicationWin32 : public ApplicationBase {
public:
    ApplicationWin32();
    ~ApplicationWin32() override;

    bool startSystem() override;                                                      // 0
    HWND windowHandle() override;                                                     // 1
    intptr_t openDocument(const std::string& path) override;                          // 2
    LONG registerScreenSaver(bool enable) override;                                   // 3
    void setWallpaper(const std::string& path) override;                              // 4
    void runProgramAndWait(const std::string& program, const std::string& commandLine) override; // 6
    bool copyToDesktop(const std::string& path, bool failIfExists) override;          // 7
    bool copyToDocuments(const std::string& path, bool failIfExists) override;        // 8
    std::string documentsPath(const std::string& path) override;                      // 9
    // Sets the window's text when the window exists.
    void updateTitle() override;                                                      // 10
    // Data folder = roaming application data \ company \ product \ (product
    // empty: the name; ':' becomes ' '). Unchanged when the folder is unknown.
    void setIdentity(const std::string& company, const std::string& product) override; // 11
    bool createRenderer() override;                                                   // 12

    // The one host the window procedure asks before closing, or null.
    static ApplicationWin32* registeredHost();

    HINSTANCE module() const { return module_; }
    bool hasKeyboardHook() const { return keyboardHook_ != nullptr; }

protected:
    HINSTANCE module_;
    HWND window_ = nullptr;
    HHOOK keyboardHook_ = nullptr;
};

// The procedure of the application window ("QTM__WNDCLASS").
LRESULT CALLBACK applicationWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace wf
