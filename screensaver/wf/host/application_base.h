#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace wf {

// The host interface of an application: window, engine start, identity and
// data folder, and the desktop services. The operations keep a fixed slot
// order (0 to 12); callers rely on it. The fields are the host's common data,
// which the application and the program read and set directly.
class ApplicationBase {
public:
    // Bit of `flags`: the picture is scaled by scaleX, scaleY because the
    // screen size the host obtained differs from the requested one.
    static constexpr uint32_t kScaledPicture = 1u << 0;

    ApplicationBase() = default;
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    virtual bool startSystem() = 0;                                                      // 0
    virtual HWND windowHandle() = 0;                                                     // 1
    // The shell's result: above 32 means success.
    virtual intptr_t openDocument(const std::string& path) = 0;                          // 2
    // A Windows error code, 0 on success.
    virtual LONG registerScreenSaver(bool enable) = 0;                                   // 3
    virtual void setWallpaper(const std::string& path) = 0;                              // 4
    // Asked before the window closes; closing is allowed.
    virtual bool mayClose();                                                             // 5
    virtual void runProgramAndWait(const std::string& program, const std::string& commandLine) = 0; // 6
    virtual bool copyToDesktop(const std::string& path, bool failIfExists) = 0;          // 7
    virtual bool copyToDocuments(const std::string& path, bool failIfExists) = 0;        // 8
    virtual std::string documentsPath(const std::string& path) = 0;                      // 9
    // Sets the engine's window title to name + " " + titleSuffix.
    virtual void updateTitle();                                                          // 10
    virtual void setIdentity(const std::string& company, const std::string& product) = 0; // 11
    virtual bool createRenderer() = 0;                                                   // 12
    // Appended after the operations, so their slots stay as they are.
    // Releases the renderer and logs the exit line.
    virtual ~ApplicationBase();

    // name + " " + titleSuffix.
    std::string windowTitle() const;

    uint32_t flags = 0;
    std::string name = "Application";
    std::string titleSuffix;
    // Per-user data folder with a trailing backslash; empty until setIdentity
    // finds the application-data folder.
    std::string dataFolder;
    // The logical screen: the back-buffer size and the element tree's space.
    int32_t requestedWidth = 800;
    int32_t requestedHeight = 600;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    // The pr::Renderer made by createRenderer. Held through its count alone,
    // so the host's header needs none of the renderer's.
    ph::Pointer<ph::RefCounter> renderer;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

} // namespace wf
