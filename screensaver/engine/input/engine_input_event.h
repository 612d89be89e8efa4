#pragma once

#include <cstdint>

// One keyboard or mouse event as Input_PopEvent hands it out.
struct EngineInputEvent {
    int32_t type;       // EngineInputType
    int32_t key;        // key code for key and button events, else 0
    int32_t flags;      // EngineInputFlag bits
    int32_t character;  // character of a key event, else 0
    int32_t wheel;      // notches of a wheel event, else 0
    float x;
    float y;
};

enum EngineInputType : int32_t {
    InputKeyDown = 1,
    InputKeyUp = 2,
    InputButtonDown = 3,
    InputButtonUp = 4,
    InputMouseMove = 5,
    InputMouseWheel = 6,
};

enum EngineInputFlag : int32_t {
    InputShiftHeld = 0x1,
    InputCtrlHeld = 0x2,
    InputAltHeld = 0x4,
    InputCapsLockOn = 0x8,
    InputScrollLockOn = 0x10,
    InputNumLockOn = 0x20,
    InputRepeat = 0x40,  // auto-repeat key-down, or double click
};

// Key codes of the mouse buttons.
constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;
constexpr int32_t kMiddleButton = 4;
