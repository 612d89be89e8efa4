#pragma once

#include "screensaver/wf/application/application.h"

// The screen saver's application: its settings file is "app_scr.ini", its
// data folder belongs to the game, and any input asks its run loop to stop.
class VideoPlayerApp : public wf::Application {
public:
    VideoPlayerApp();

    bool leftMouseDown(const wf::InputEvent& event) override;
    bool leftMouseUp(const wf::InputEvent& event) override;
    bool rightMouseDown(const wf::InputEvent& event) override;
    bool rightMouseUp(const wf::InputEvent& event) override;
    // The first mouse move of the process is ignored: Windows reports one as
    // soon as the window appears.
    bool mouseMoved(const wf::InputEvent& event) override;
    bool mouseEntered(const wf::InputEvent& event) override;
    bool mouseExited(const wf::InputEvent& event) override;
    bool scrollWheel(const wf::InputEvent& event) override;
    bool keyDown(const wf::InputEvent& event) override;
    bool keyUp(const wf::InputEvent& event) override;

private:
    bool stopOnInput();
};
