#pragma once

#include <cstdint>

// Display name of a Windows virtual-key code; "?" for codes without a name
// and for anything outside 0..255.
const char* keyName(int32_t keyCode);
