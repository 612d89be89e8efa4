/*
 * Turns a screen saver's argument text into a mode and a window number in one left-to-right pass:
 * blanks, an optional '/' or '-', one letter, then a number for 'p' and 'c'. Whatever follows is
 * not examined, so trailing text is ignored.
 */
#include "screensaver/scrnsave/command_line.h"

#include <cctype>

namespace scrnsave {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* text)
{
    while (isBlank(*text))
        ++text;
    return text;
}

// A decimal window number; false when there is none or it does not fit.
bool readWindowNumber(const char* text, uintptr_t& number)
{
    text = skipBlanks(text);
    if (*text == ':')
        text = skipBlanks(text + 1);
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    uintptr_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        const uintptr_t digit = static_cast<uintptr_t>(*text - '0');
        // Checked before multiplying, because the unsigned value would otherwise wrap to a wrong
        // window number without notice.
        if (value > (UINTPTR_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    number = value;
    return true;
}

} // namespace

CommandLine parseCommandLine(const char* arguments)
{
    // Starts as Configure with window 0, which null, empty and unknown switches leave as it is.
    CommandLine result;
    if (arguments == nullptr)
        return result;
    const char* text = skipBlanks(arguments);
    if (*text == '/' || *text == '-')
        ++text;
    switch (std::tolower(static_cast<unsigned char>(*text))) {
    case 's':
        result.mode = RunMode::FullScreen;
        break;
    case 'p':
        // A preview needs its box; without one there is nothing to draw in.
        result.mode = readWindowNumber(text + 1, result.window) && result.window != 0 ? RunMode::Preview
                                                                                     : RunMode::Invalid;
        break;
    case 'c':
        // A bad owner number does not spoil the switch: "/c:xyz" is still Configure, just without
        // an owner.
        if (!readWindowNumber(text + 1, result.window))
            result.window = 0;
        break;
    default:
        break;
    }
    return result;
}

} // namespace scrnsave
