#pragma once

#include <string>

namespace wf {

// CF_TEXT from the clipboard, opened for the engine window.
bool readClipboardText(std::string& text);

} // namespace wf
