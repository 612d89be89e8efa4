/*
 * Passes the bare message text of each log event to the console's buffer while the console exists.
 */
#include "screensaver/wf/console/console_appender.h"

#include "screensaver/wf/console/console.h"

#include <log4cplus/spi/loggingevent.h>

ConsoleAppender::~ConsoleAppender()
{
    // log4cplus wants this call in the derived destructor, while the virtual close() still
    // resolves to this class.
    destructorImpl();
}

void ConsoleAppender::close()
{
    closed = true;
}

void ConsoleAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    if (wf::Console::alive())
        wf::Console::instance().addText(event.getMessage());
}
