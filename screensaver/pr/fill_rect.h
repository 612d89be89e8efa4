#pragma once

namespace pr {

// Draws a translucent dark untextured rectangle (the console's background).
void fillRect(float x, float y, float width, float height);

} // namespace pr
