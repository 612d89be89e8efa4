#pragma once

// What the screen saver procedure needs around it in a test: the
// installation it looks the movie up in, and message pumping.
#include "screensaver/wf/shell_folder.h"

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
