#pragma once

#include <cstdint>

namespace wf {

// One event of the engine's input queue, as Input_PopEvent hands it out.
struct EngineInputRecord {
    // Engine event types.
    enum : int32_t { kKeyDown = 1, kKeyUp = 2, kButtonDown = 3, kButtonUp = 4, kMouseMove = 5, kWheel = 6 };

    int32_t type = 0;
    // Key code for key events; 1 left, 2 right, 4 middle for buttons.
    int32_t key = 0;
    // Modifier and lock bits as the engine reports them.
    int32_t flags = 0;
    int32_t character = 0;
    int32_t wheel = 0;
    // Client pixels.
    float x = 0.0f;
    float y = 0.0f;
};

} // namespace wf
