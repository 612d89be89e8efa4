#pragma once

#include "screensaver/ph/log_line.h"

#include <string>

namespace wf {

// The framework's information-level messages (start-up, shutdown, system
// messages); written only when the verbosity allows them.
inline void logInfo(const std::string& text)
{
    if (logEnabled(LogInfo))
        LogLine(LogInfo) << text;
}

} // namespace wf
