#pragma once

namespace wf {

class Console;

// Draws the console with the built-in font over a translucent band as wide
// as the application's picture: the application's painter for its console.
void paintConsole(Console& console);

} // namespace wf
