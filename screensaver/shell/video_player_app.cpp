/*
 * Turns user input into a request to stop the run loop. The handlers ignore the event's contents
 * and go through stopOnInput, except that mouseMoved first uses up a flag shared by the whole
 * process.
 */
#include "screensaver/shell/video_player_app.h"

#include "screensaver/shell/saver_identity.h"

namespace {

// Kept outside the class so that a second application in the same process does not ignore a move
// again.
bool firstMouseMovePending = true;

} // namespace

VideoPlayerApp::VideoPlayerApp()
{
    setSettingsFileName("app_scr.ini");
    setIdentity(SAVER_COMPANY, SAVER_PRODUCT);
}

bool VideoPlayerApp::stopOnInput()
{
    runLoop()->requestStop();
    return true;
}

bool VideoPlayerApp::leftMouseDown(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::leftMouseUp(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::rightMouseDown(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::rightMouseUp(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::mouseEntered(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::mouseExited(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::scrollWheel(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::keyDown(const wf::InputEvent&) { return stopOnInput(); }
bool VideoPlayerApp::keyUp(const wf::InputEvent&) { return stopOnInput(); }

bool VideoPlayerApp::mouseMoved(const wf::InputEvent&)
{
    // The swallowed move returns true as well, so the caller cannot tell it from one that stopped
    // the loop.
    if (firstMouseMovePending) {
        firstMouseMovePending = false;
        return true;
    }
    return stopOnInput();
}
