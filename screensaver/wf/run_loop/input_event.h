#pragma once

#include "screensaver/ph/ref_counter.h"
#include "screensaver/wf/run_loop/engine_input_record.h"

#include <cstdint>

namespace wf {

// The framework's input event. Built on the stack for the duration of one
// dispatch; handlers must not keep it.
class InputEvent : public ph::RefCounter {
public:
    enum Type : int32_t {
        kNone = 0,
        kLeftMouseDown = 1,
        kLeftMouseUp = 2,
        kRightMouseDown = 3,
        kRightMouseUp = 4,
        kMouseMoved = 5,
        kScrollWheel = 6,
        kKeyDown = 7,
        kKeyUp = 8,
    };

    InputEvent() = default;
    // Position divided by the scale, so that it matches the element tree's
    // logical coordinates; the other fields are copied.
    InputEvent(const EngineInputRecord& record, float scaleX, float scaleY);

    // The framework type of an engine event; kNone for middle buttons and
    // anything unknown.
    static Type typeOf(const EngineInputRecord& record);

    float x = 0.0f;
    float y = 0.0f;
    int32_t type = kNone;
    int32_t wheel = 0;
    // Virtual key code; for mouse buttons the button code.
    int32_t key = 0;
    int32_t character = 0;
    uint32_t flags = 0;
};

} // namespace wf
