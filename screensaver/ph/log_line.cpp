/*
 * Starts logging on the first message if needed, and sends the collected text when the line is
 * destroyed.
 */
#include "screensaver/ph/log_line.h"

#include "screensaver/ph/logging_setup.h"

LogLine::LogLine(int level) : level(level)
{
    if (!loggingInitialised())
        initialiseLogging();
}

LogLine::~LogLine()
{
    logToRoot(level, text_.str());
}
