// The screen saver procedure on a real window, engine and device under
// Wine, checked by reading the frames back from the device: the configured
// movie fills the window edge to edge, in order, and loops.
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/qtm_impl.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/shell/app_data_folder.h"
#include "screensaver/wf/application.h"
#include "screensaver/wf/movie_element.h"

#include <gtest/gtest.h>
#include <windows.h>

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

// A BMP the device wrote (24 or 32 bits, bottom-up or top-down).
class Bitmap {
public:
    explicit Bitmap(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes_.size() < 54 || bytes_[0] != 'B' || bytes_[1] != 'M')
            return;
        offset_ = u32(10);
        width_ = static_cast<int32_t>(u32(18));
        height_ = static_cast<int32_t>(u32(22));
        bits_ = u16(28);
        topDown_ = height_ < 0;
        if (topDown_)
            height_ = -height_;
        stride_ = ((width_ * bits_ / 8) + 3) & ~3;
        valid_ = (bits_ == 24 || bits_ == 32) && width_ > 0 && height_ > 0 &&
                 offset_ + static_cast<uint64_t>(stride_) * height_ <= bytes_.size();
    }

    bool valid() const { return valid_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    void pixel(int32_t x, int32_t y, int& r, int& g, int& b) const
    {
        const int32_t row = topDown_ ? y : height_ - 1 - y;
        const size_t at = offset_ + static_cast<size_t>(row) * stride_ + static_cast<size_t>(x) * (bits_ / 8);
        b = static_cast<unsigned char>(bytes_[at]);
        g = static_cast<unsigned char>(bytes_[at + 1]);
        r = static_cast<unsigned char>(bytes_[at + 2]);
    }

private:
    uint32_t u32(size_t at) const
    {
        return static_cast<unsigned char>(bytes_[at]) | static_cast<unsigned char>(bytes_[at + 1]) << 8 |
               static_cast<unsigned char>(bytes_[at + 2]) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at + 3])) << 24;
    }
    uint16_t u16(size_t at) const
    {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes_[at]) |
                                     static_cast<unsigned char>(bytes_[at + 1]) << 8);
    }

    std::vector<char> bytes_;
    uint32_t offset_ = 0;
    int32_t width_ = 0, height_ = 0, stride_ = 0;
    uint16_t bits_ = 0;
    bool topDown_ = false;
    bool valid_ = false;
};

// The movie colour covering a grid of points spread edge to edge, or null.
const char* uniformColour(const Bitmap& picture)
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
    const std::string shot = programFolder() + "saver_playback_frame.bmp";
    std::vector<std::string> seen;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 11000 && IsWindow(window)) {
        pump(150);
        app->engine()->System_SaveScreenshot(shot.c_str());
        const Bitmap picture(shot);
        if (!picture.valid())
            continue;
        if (const char* name = uniformColour(picture))
            if (seen.empty() || seen.back() != name)
                seen.push_back(name);
    }
    DeleteFileA(shot.c_str());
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
