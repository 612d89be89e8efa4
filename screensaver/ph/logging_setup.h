#pragma once

#include <string>

namespace log4cplus {
class Logger;
}

// Layout of every framework log line: time with milliseconds, level padded
// to five characters, message.
extern const char* const logPattern;

bool loggingInitialised();
// Writes one message at a framework level; nothing before initialisation.
void logToRoot(int level, const std::string& text);

#if defined(_WIN32)
// Adds the "Win32DebugLogger" appender writing to the debugger output.
void addDebuggerAppender(log4cplus::Logger& root);
#endif
