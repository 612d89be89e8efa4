#pragma once

#include <cstdint>

namespace scrnsave {

enum class RunMode {
    FullScreen,  // "/s": top-most pop-up over the whole virtual screen
    Preview,     // "/p <window>": child window filling the preview box
    Configure,   // "/c", "/c:<window>", no argument or an unknown switch
    Invalid,     // "/p" without a usable window number: nothing to do
};

struct CommandLine {
    RunMode mode = RunMode::Configure;
    // The preview box (Preview) or the dialog's owner (Configure), as the
    // number the system passed; 0 when none was given.
    uintptr_t window = 0;
};

// Parses the arguments after the program name: one switch, '/' or '-',
// any case, optionally followed by ':' or blanks and a decimal window
// number. Never reads past the terminating zero; a null text counts as
// empty.
CommandLine parseCommandLine(const char* arguments);

} // namespace scrnsave
