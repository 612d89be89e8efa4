// The screen saver procedure on a real window, engine and device under
// Wine, checked by reading the frames back from the device: the configured
// movie fills the window edge to edge, in order, and loops. (What Direct3D
// draws into a child window does not reach the X display under Wine, so the
// device is where the picture can be seen.)
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/shell/app_data_folder.h"
#include "screensaver/wf/application.h"
#include "screensaver/wf/movie_element.h"
#include "screensaver/wf/tests/back_buffer_reader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Colour {
    const char* name;
    int r, g, b;
};

const float kPicturesPerSecond = 25.0f;
const Colour kMovieColours[] = {{"red", 255, 0, 0}, {"green", 0, 255, 0}, {"blue", 0, 0, 255}, {"yellow", 255, 255, 0}};

// The movie colour covering a grid of points spread edge to edge, or null.
const char* uniformColour(const BackBuffer& picture)
{
    for (const Colour& colour : kMovieColours) {
        bool all = true;
        for (int j = 0; j < 7 && all; ++j)
            for (int i = 0; i < 9 && all; ++i) {
                const int32_t x = 1 + (picture.width() - 3) * i / 8;
                const int32_t y = 1 + (picture.height() - 3) * j / 6;
                int r, g, b;
                picture.pixel(x, y, r, g, b);
                all = std::abs(r - colour.r) <= 48 && std::abs(g - colour.g) <= 48 && std::abs(b - colour.b) <= 48;
            }
        if (all)
            return colour.name;
    }
    return nullptr;
}

// The colours at the centre and two corners, for the failure message.
std::string describe(const BackBuffer& picture)
{
    std::string text;
    const int32_t points[][2] = {{picture.width() / 2, picture.height() / 2}, {1, 1},
                                 {picture.width() - 2, picture.height() - 2}};
    for (const auto& point : points) {
        int r, g, b;
        picture.pixel(point[0], point[1], r, g, b);
        char item[48];
        std::snprintf(item, sizeof item, "%s(%d,%d)=%d/%d/%d", text.empty() ? "" : " ", point[0], point[1], r, g,
                      b);
        text += item;
    }
    return text;
}

std::string programFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void pump(DWORD milliseconds)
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
        EXPECT_TRUE(roamingAppDataFolder(roaming));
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

TEST(ScreenSaverPlayback, TheMovieFillsTheWindowInOrderAndLoops)
{
    Installation installation;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ScreenSaverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PlaybackSaverWindow";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "PlaybackSaverWindow", "saver", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    wf::Application* app = wf::Application::mainApplication;
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->windowHandle(), nullptr) << "initialisation made the application window";
    EXPECT_EQ(GetParent(app->windowHandle()), window) << "the application window is a child of the saver's";

    wf::MovieElement* movie = nullptr;
    for (size_t i = 0; i < app->childCount() && !movie; ++i)
        movie = dynamic_cast<wf::MovieElement*>(app->childAt(i));
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->loaded());
    EXPECT_FLOAT_EQ(movie->position().x, 160.0f);
    EXPECT_FLOAT_EQ(movie->position().y, 120.0f);
    EXPECT_FLOAT_EQ(movie->scale().x, 320.0f / 64.0f);
    EXPECT_FLOAT_EQ(movie->scale().y, 240.0f / 48.0f);
    EXPECT_EQ(app->cursorMode(), 0);

    // Read frames back from the device while the timer plays the movie, and
    // compare each with the colour of the movie at the element's clock: two
    // seconds each of red, green, blue and yellow. Readings within half a
    // second of a change of colour are left out: the clip may hand out a
    // picture a little ahead of the clock. So are readings while the clip is
    // catching up: after a stalled frame (the first ones can take seconds on
    // a loaded machine) the clock jumps ahead, and the clip decodes its way
    // there ten packets a frame, showing its last picture meanwhile.
    int checked = 0;
    int afterLoop = 0;
    float lastTime = 0.0f;
    bool looped = false;
    std::string mismatches;
    const DWORD start = GetTickCount();
    // Normally done after two rounds of the 8-second movie; a starved machine
    // gets more time rather than fewer readings.
    while (GetTickCount() - start < 60000 && IsWindow(window) && afterLoop < 3) {
        pump(50);
        const float time = movie->playbackTime();
        looped = looped || time < lastTime;
        lastTime = time;
        const float intoColour = std::fmod(time, 2.0f);
        if (intoColour < 0.45f || intoColour > 1.55f)
            continue;
        const int32_t clockPicture = static_cast<int32_t>(time * kPicturesPerSecond);
        if (movie->lastPictureNumber() < clockPicture - 1)
            continue;
        const BackBuffer picture(EngineHostStartup(*QTM_Impl::instance()).direct3DDevice());
        if (!picture.valid())
            continue;
        const char* expected = kMovieColours[static_cast<int>(time / 2.0f) % 4].name;
        const char* shown = uniformColour(picture);
        ++checked;
        if (looped)
            ++afterLoop;
        if (!shown || std::string(shown) != expected)
            mismatches += std::string(shown ? shown : "mixed") + " at " + std::to_string(time) + " s (" +
                          describe(picture) + ", " + std::to_string(movie->picturesWritten()) +
                          " pictures written); ";
    }
    EXPECT_EQ(mismatches, "") << "the picture did not match the movie's clock";
    EXPECT_GE(checked, 6) << "clock at " << movie->playbackTime() << " s, " << movie->picturesWritten()
                          << " pictures written";
    EXPECT_TRUE(looped) << "the clock never wrapped around the movie";
    EXPECT_GE(afterLoop, 1) << "nothing was checked after the loop";
    EXPECT_GT(movie->clip()->duration(), 7.0f);
    EXPECT_GT(movie->picturesWritten(), 0u);

    ASSERT_TRUE(IsWindow(window)) << "the saver closed by itself";
    DestroyWindow(window);
    EXPECT_EQ(wf::Application::mainApplication, nullptr);
    EXPECT_EQ(QTM_Impl::instance(), nullptr) << "deleting the application shut the engine down";
    pump(100);
    UnregisterClassA("PlaybackSaverWindow", windowClass.hInstance);
}

} // namespace
