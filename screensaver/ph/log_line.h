#pragma once

#include <sstream>
#include <string>

// Message levels of the framework: 0 error, 1 warning, 2 info (3 debug and
// 4 trace exist in the level table but are unused).
enum LogLevelIndex { LogError = 0, LogWarning = 1, LogInfo = 2, LogDebug = 3, LogTrace = 4 };

// Call sites build a message of level L only when L <= logVerbosity.
extern int logVerbosity;
// Log file opened by the first message; must be final before then.
extern std::string logFileName;

inline bool logEnabled(int level) { return level <= logVerbosity; }

// Sets up the root logger with the file and debugger appenders and writes
// "[Log started]". Runs once; later calls do nothing.
void initialiseLogging();

// One message, collected with << and logged through the root logger when the
// line ends.
class LogLine {
public:
    explicit LogLine(int level = LogError);
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;
    ~LogLine();

    template <typename T>
    LogLine& operator<<(const T& value)
    {
        text_ << value;
        return *this;
    }

    int level;

private:
    std::ostringstream text_;
};
