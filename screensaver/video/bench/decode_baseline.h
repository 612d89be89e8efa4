// The decoder library alone, the reference the clip and the screen saver
// are measured against.
#pragma once

#include <vector>

// Every packet of the file's first Theora stream through th_decode_packetin,
// nothing kept or packed; returns the pictures decoded. Each call sets up a
// new decoder and a buffer holding the whole file, as a new clip does.
int decodeOnly(const std::vector<char>& bytes);
