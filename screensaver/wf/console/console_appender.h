#pragma once

#include <log4cplus/appender.h>

// Feeds every message of the root logger into the on-screen console, as
// plain text (no time, level or logger name).
class ConsoleAppender : public log4cplus::Appender {
public:
    ConsoleAppender() = default;
    ~ConsoleAppender() override;

    void close() override;

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;
};
