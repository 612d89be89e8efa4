/*
 * Attaches an appender for the Windows debugger output to the given logger, laid out with
 * logPattern; the logger shares ownership, so the appender outlives this function.
 */
#include "screensaver/ph/logging_setup.h"

#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/win32debugappender.h>

#include <memory>

void addDebuggerAppender(log4cplus::Logger& root)
{
    log4cplus::SharedAppenderPtr debugger(new log4cplus::Win32DebugAppender());
    debugger->setName("Win32DebugLogger");
    debugger->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout(logPattern)));
    root.addAppender(debugger);
}
