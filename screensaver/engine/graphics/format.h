#pragma once

#include <windows.h>
#include <d3d8.h>

// Back-buffer formats ranked for mode selection, colour depth and the log:
// R5G6B5 1, X1R5G5B5 2, A1R5G5B5 3, X8R8G8B8 4, A8R8G8B8 5, anything else 0.
int backBufferFormatRank(D3DFORMAT format);
const char* backBufferFormatName(D3DFORMAT format);

// 32 for the two 32-bit formats (rank 4 and up), else 16.
int colourDepthOf(D3DFORMAT format);
