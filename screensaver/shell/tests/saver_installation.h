#pragma once

// What the screen saver procedure needs around it in a test: the
// installation it looks the movie up in, a window class of its own, and
// message pumping.
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/wf/desktop/shell_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

inline std::string programFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline void pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return;
            DispatchMessageA(&message);
        }
        Sleep(1);
    }
}

// The installation the procedure looks for: the game configuration one
// folder above the program, the extra configuration in the roaming
// application-data folder, and the movie beside the program.
class Installation {
public:
    Installation()
    {
        const std::string folder = programFolder();
        gameConfig_ = folder + "..\\app.config";
        std::string roaming;
        EXPECT_TRUE(wf::roamingAppDataFolder(roaming));
        extraFolder_ = roaming + "\\SaverPlaybackTest";
        CreateDirectoryA(extraFolder_.c_str(), nullptr);
        extraConfig_ = extraFolder_ + "\\player.cfg";
        movie_ = folder + "saver_playback_colours.ogv";
        writeText(gameConfig_, "extraConfig = \\SaverPlaybackTest\\player.cfg\r\n");
        writeText(extraConfig_, "current_scr = saver_playback_colours.ogv\r\n");
        std::ifstream fixture(COLOURS_FIXTURE, std::ios::binary);
        EXPECT_TRUE(fixture.good()) << COLOURS_FIXTURE;
        std::ofstream copy(movie_, std::ios::binary | std::ios::trunc);
        copy << fixture.rdbuf();
    }
    ~Installation()
    {
        DeleteFileA(gameConfig_.c_str());
        DeleteFileA(extraConfig_.c_str());
        RemoveDirectoryA(extraFolder_.c_str());
        DeleteFileA(movie_.c_str());
    }

private:
    std::string gameConfig_, extraFolder_, extraConfig_, movie_;
};

// A window class whose procedure is the screen saver's, registered while
// the object lives.
class SaverWindowClass {
public:
    explicit SaverWindowClass(const char* name) : name_(name)
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = ScreenSaverProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = name;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        registered = RegisterClassA(&windowClass) != 0;
    }
    ~SaverWindowClass() { UnregisterClassA(name_, GetModuleHandleA(nullptr)); }
    SaverWindowClass(const SaverWindowClass&) = delete;
    SaverWindowClass& operator=(const SaverWindowClass&) = delete;

    // A window of the class at (0, 0): its WM_CREATE starts the saver.
    HWND create(int width, int height, DWORD style = WS_POPUP | WS_VISIBLE) const
    {
        return CreateWindowExA(0, name_, "saver", style, 0, 0, width, height, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }

    bool registered = false;

private:
    const char* name_;
};
