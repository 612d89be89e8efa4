/*
 * Holds the logging state of the process and turns framework levels into log4cplus ones.
 * initialiseLogging has to run before logToRoot has any effect, which LogLine sees to in its
 * constructor.
 */
#include "screensaver/ph/logging_setup.h"

#include "screensaver/ph/log_line.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

#include <memory>

// At 0 only errors pass logEnabled.
int logVerbosity = 0;
std::string logFileName = "Log.log";

namespace {

bool initialised = false;
log4cplus::Logger rootLogger;
log4cplus::LogLevel levelTable[5];

} // namespace

const char* const logPattern = "%d{%H:%M:%S.%q} %-5p: %m%n";

void initialiseLogging()
{
    if (initialised)
        return;
    log4cplus::initialize();
    rootLogger = log4cplus::Logger::getRoot();

    // The log starts empty in each run, and the last argument flushes after every message, so
    // lines written before a crash do not stay in a buffer.
    log4cplus::SharedAppenderPtr file(
        new log4cplus::FileAppender(logFileName, std::ios_base::trunc, true));
    file->setName("FileLogger");
    file->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout(logPattern)));
    rootLogger.addAppender(file);

#if defined(_WIN32)
    addDebuggerAppender(rootLogger);
#endif

    // The framework counts up from the most severe level, while log4cplus values grow with
    // severity, so a table is needed instead of a cast.
    levelTable[LogError] = log4cplus::ERROR_LOG_LEVEL;
    levelTable[LogWarning] = log4cplus::WARN_LOG_LEVEL;
    levelTable[LogInfo] = log4cplus::INFO_LOG_LEVEL;
    levelTable[LogDebug] = log4cplus::DEBUG_LOG_LEVEL;
    levelTable[LogTrace] = log4cplus::TRACE_LOG_LEVEL;

    // Goes directly to rootLogger because logToRoot drops messages until initialised is set.
    rootLogger.log(log4cplus::INFO_LOG_LEVEL, "[Log started]", nullptr, -1);
    initialised = true;
}

bool loggingInitialised()
{
    return initialised;
}

void logToRoot(int level, const std::string& text)
{
    // Levels outside the table are dropped rather than read past it.
    if (!initialised || level < LogError || level > LogTrace)
        return;
    rootLogger.log(levelTable[level], text, nullptr, -1);
}
