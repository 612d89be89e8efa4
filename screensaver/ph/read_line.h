#pragma once

#include "screensaver/ph/input_stream.h"

#include <string>

// Reads one text line ending at LF, CR LF or a lone CR, without the break,
// and leaves the stream just past the break. The last line needs no break.
// False once nothing is left.
bool readLine(ph::IInputStream& stream, std::string& line);
