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

#include <gtest/gtest.h>
#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <cstdio>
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

const Colour kMovieColours[] = {{"red", 255, 0, 0}, {"green", 0, 255, 0}, {"blue", 0, 0, 255}, {"yellow", 255, 255, 0}};

// The back buffer as the device holds it after the last frame (the engine
// asks for a lockable one).
class BackBuffer {
public:
    explicit BackBuffer(IDirect3DDevice8* device)
    {
        if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface_)))
            return;
        D3DSURFACE_DESC description;
        surface_->GetDesc(&description);
        if (description.Format != D3DFMT_X8R8G8B8 && description.Format != D3DFMT_A8R8G8B8)
            return;
        if (FAILED(surface_->LockRect(&locked_, nullptr, D3DLOCK_READONLY)))
            return;
        width_ = static_cast<int32_t>(description.Width);
        height_ = static_cast<int32_t>(description.Height);
        valid_ = true;
    }
    ~BackBuffer()
    {
        if (valid_)
            surface_->UnlockRect();
        if (surface_)
            surface_->Release();
    }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    bool valid() const { return valid_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    void pixel(int32_t x, int32_t y, int& r, int& g, int& b) const
    {
        const auto* row = static_cast<const unsigned char*>(locked_.pBits) + static_cast<size_t>(y) * locked_.Pitch;
        b = row[x * 4];
        g = row[x * 4 + 1];
        r = row[x * 4 + 2];
    }

private:
    IDirect3DSurface8* surface_ = nullptr;
    D3DLOCKED_RECT locked_ = {};
    int32_t width_ = 0, height_ = 0;
    bool valid_ = false;
};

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

    // Read frames back from the device while the timer plays the movie.
    std::vector<std::string> seen;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000 && IsWindow(window) && seen.size() < 6) {
        pump(50);
        const BackBuffer picture(QTM_Impl::instance()->direct3DDevice());
        if (!picture.valid())
            continue;
        if (const char* name = uniformColour(picture))
            if (seen.empty() || seen.back() != name)
                seen.push_back(name);
    }
    std::string order;
    for (const std::string& name : seen)
        order += name + " ";
    ASSERT_GE(seen.size(), 5u) << "the movie did not play through and loop: " << order;
    for (size_t i = 1; i < seen.size(); ++i) {
        size_t previous = 0;
        while (seen[i - 1] != kMovieColours[previous].name)
            ++previous;
        EXPECT_EQ(seen[i], kMovieColours[(previous + 1) % 4].name) << "out of order: " << order;
    }
    EXPECT_GT(movie->picturesWritten(), 0u);

    ASSERT_TRUE(IsWindow(window)) << "the saver closed by itself";
    DestroyWindow(window);
    EXPECT_EQ(wf::Application::mainApplication, nullptr);
    EXPECT_EQ(QTM_Impl::instance(), nullptr) << "deleting the application shut the engine down";
    pump(100);
    UnregisterClassA("PlaybackSaverWindow", windowClass.hInstance);
}

} // namespace
