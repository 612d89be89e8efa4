#pragma once

#include <string>

namespace wf {

class Console;

// Draws the console with the built-in font over a translucent band.
void paintConsole(Console& console);
// CF_TEXT from the clipboard, opened for the engine window.
bool readClipboardText(std::string& text);

} // namespace wf
