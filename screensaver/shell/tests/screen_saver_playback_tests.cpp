// The screen saver procedure on a real window, engine and device under
// Wine, checked by reading the frames back from the device: the configured
// movie fills the window edge to edge, in order, and loops. (What Direct3D
// draws into a child window does not reach the X display under Wine, so the
// device is where the picture can be seen.)
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/shell/tests/saver_installation.h"
#include "screensaver/wf/application/application.h"
#include "screensaver/wf/elements/movie_element.h"
#include "screensaver/wf/tests/back_buffer_reader.h"
#include "screensaver/wf/tests/movie_texture_writes.h"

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

wf::MovieElement* movieOf(wf::Application& app)
{
    for (size_t i = 0; i < app.childCount(); ++i)
        if (auto* movie = dynamic_cast<wf::MovieElement*>(app.childAt(i)))
            return movie;
    return nullptr;
}

// The preview box of the display settings: the 64 x 48 movie centred in the
// 152 x 112 window and stretched to fill it, whatever the aspect ratio.
TEST(ScreenSaverPlayback, ThePreviewShowsTheMovieCentredAndStretchedToFill)
{
    Installation installation;
    SaverWindowClass saverClass("PreviewSaverWindow");
    ASSERT_TRUE(saverClass.registered);
    HWND window = saverClass.create(152, 112);
    ASSERT_NE(window, nullptr);

    wf::Application* app = wf::Application::mainApplication;
    ASSERT_NE(app, nullptr);
    wf::MovieElement* movie = movieOf(*app);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->loaded());
    EXPECT_FLOAT_EQ(movie->position().x, 76.0f);
    EXPECT_FLOAT_EQ(movie->position().y, 56.0f);
    EXPECT_FLOAT_EQ(movie->anchor().x, 32.0f);
    EXPECT_FLOAT_EQ(movie->anchor().y, 24.0f);
    EXPECT_FLOAT_EQ(movie->scale().x, 152.0f / 64.0f);
    EXPECT_FLOAT_EQ(movie->scale().y, 112.0f / 48.0f);

    // Once pictures are shown, one of the movie's colours covers the whole
    // picture, edge to edge.
    const MovieTextureWrites pictures(*movie, kPicturesPerSecond);
    ASSERT_TRUE(pictures.installed());
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000 && IsWindow(window) && pictures.picturesWritten < 3)
        pump(50);
    pump(100);
    ASSERT_GE(pictures.picturesWritten, 3u);
    const BackBuffer picture(EngineHostStartup().direct3DDevice());
    ASSERT_TRUE(picture.valid());
    EXPECT_NE(uniformColour(picture), nullptr) << describe(picture);

    DestroyWindow(window);
    EXPECT_EQ(wf::Application::mainApplication, nullptr);
    pump(100);
}

TEST(ScreenSaverPlayback, TheMovieFillsTheWindowInOrderAndLoops)
{
    Installation installation;
    SaverWindowClass saverClass("PlaybackSaverWindow");
    ASSERT_TRUE(saverClass.registered);
    HWND window = saverClass.create(320, 240);
    ASSERT_NE(window, nullptr);

    wf::Application* app = wf::Application::mainApplication;
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->windowHandle(), nullptr) << "initialisation made the application window";
    EXPECT_EQ(GetParent(app->windowHandle()), window) << "the application window is a child of the saver's";

    wf::MovieElement* movie = movieOf(*app);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->loaded());
    EXPECT_FLOAT_EQ(movie->position().x, 160.0f);
    EXPECT_FLOAT_EQ(movie->position().y, 120.0f);
    EXPECT_FLOAT_EQ(movie->scale().x, 320.0f / 64.0f);
    EXPECT_FLOAT_EQ(movie->scale().y, 240.0f / 48.0f);
    EXPECT_EQ(app->cursorMode(), 0);
    const MovieTextureWrites pictures(*movie, kPicturesPerSecond);
    ASSERT_TRUE(pictures.installed());

    // Read frames back from the device while the timer plays the movie, and
    // compare each with the colour of the movie at the element's clock: two
    // seconds each of red, green, blue and yellow. Readings within half a
    // second of a change of colour are left out: the clip may hand out a
    // picture a little ahead of the clock. So are readings while the clip is
    // catching up: after a stalled frame (the first ones can take seconds on
    // a loaded machine) the clock jumps ahead, and the clip decodes its way
    // there ten pictures a frame, showing its last picture meanwhile.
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
        if (pictures.lastPictureNumber < clockPicture - 1)
            continue;
        const BackBuffer picture(EngineHostStartup().direct3DDevice());
        if (!picture.valid())
            continue;
        const char* expected = kMovieColours[static_cast<int>(time / 2.0f) % 4].name;
        const char* shown = uniformColour(picture);
        ++checked;
        if (looped)
            ++afterLoop;
        if (!shown || std::string(shown) != expected)
            mismatches += std::string(shown ? shown : "mixed") + " at " + std::to_string(time) + " s (" +
                          describe(picture) + ", " + std::to_string(pictures.picturesWritten) +
                          " pictures written); ";
    }
    EXPECT_EQ(mismatches, "") << "the picture did not match the movie's clock";
    EXPECT_GE(checked, 6) << "clock at " << movie->playbackTime() << " s, " << pictures.picturesWritten
                          << " pictures written";
    EXPECT_TRUE(looped) << "the clock never wrapped around the movie";
    EXPECT_GE(afterLoop, 1) << "nothing was checked after the loop";
    EXPECT_GT(movie->clip()->duration(), 7.0f);
    EXPECT_GT(pictures.picturesWritten, 0u);

    ASSERT_TRUE(IsWindow(window)) << "the saver closed by itself";
    DestroyWindow(window);
    EXPECT_EQ(wf::Application::mainApplication, nullptr);
    EXPECT_EQ(EngineHostStartup().engine(), nullptr) << "deleting the application shut the engine down";
    pump(100);
}

} // namespace
