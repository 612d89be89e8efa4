/*
 * Keeps the process-wide console and links its text buffer to the log, a painter and a clipboard
 * reader. The first instance() call also pauses and hides the console and attaches an appender to
 * the root logger, so from then on log messages land in its buffer. The painter and the reader are
 * plain function pointers set from outside and may stay null.
 */
#include "screensaver/wf/console/console.h"

#include "screensaver/wf/console/console_appender.h"
#include "screensaver/wf/run_loop/input_event.h"

#include <log4cplus/logger.h>

namespace wf {
namespace {

ConsolePainter painter = nullptr;
ClipboardTextReader clipboardReader = nullptr;
bool consoleAlive = false;

void attachAppender()
{
    log4cplus::SharedAppenderPtr appender(new ConsoleAppender);
    appender->setName("consoleLogger");
    log4cplus::Logger::getRoot().addAppender(appender);
}

} // namespace

Console& Console::instance()
{
    static Console console;
    static bool firstCall = true;
    // The flag is cleared before the setup runs, so a log message that calls instance() meanwhile
    // gets the console instead of starting the setup again.
    if (firstCall) {
        firstCall = false;
        console.setOrder(1000);
        console.pause();
        console.setVisible(false);
        attachAppender();
    }
    return console;
}

Console::Console()
{
    setName("MainConsole");
    consoleAlive = true;
}

Console::~Console()
{
    consoleAlive = false;
}

bool Console::alive()
{
    return consoleAlive;
}

void Console::drawContent()
{
    if (painter)
        painter(*this);
}

void Console::resume()
{
    // Resuming a console that is already running keeps the half-typed line.
    if (!paused_)
        return;
    paused_ = false;
    buffer_.clearInputLine();
}

bool Console::keyDown(const InputEvent& event)
{
    return buffer_.keyDown(event.key, event.character, event.flags, clipboardReader);
}

bool Console::acceptsFirstResponder()
{
    return true;
}

bool Console::becomeFirstResponder()
{
    return true;
}

bool Console::resignFirstResponder()
{
    return true;
}

void Console::setPainter(ConsolePainter consolePainter)
{
    painter = consolePainter;
}

void Console::setClipboardReader(ClipboardTextReader reader)
{
    clipboardReader = reader;
}

} // namespace wf
