#pragma once

#include "screensaver/d3dx8/d3dx8.h"

// Projection for pixel coordinates (origin top-left, y down, texel centres
// on pixel centres): a flip of y, a shift of half a pixel left and `shiftY`
// down, then the left-handed orthographic volume (depth 0 to 1). Graphics
// start and render targets use the whole target; the clip rectangle its
// own window of it.
D3DXMATRIX pixelProjection(float shiftY, float left, float right, float bottom, float top);
