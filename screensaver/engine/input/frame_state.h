#pragma once

#include "screensaver/engine/input/engine_input_event.h"

#include <cstddef>
#include <cstdint>
#include <deque>

// What the engine knows about input during one frame: marks, wheel, last
// key and the queue of events, all cleared after the frame. The mouse
// position and the capture survive the clear.
class InputFrameState {
public:
    // A screen saver produces frames from its timer and never clears, so the
    // queue keeps only the newest events beyond this.
    static constexpr size_t kQueueLimit = 1024;

    // Marks the key, queues the event and updates last key, position and
    // wheel from it. The event is complete (position resolved) on entry.
    void record(const EngineInputEvent& event);
    bool pop(EngineInputEvent& event);
    void clear();

    bool wasPressed(int32_t key) const { return (mark(key) & 0x1) != 0; }
    bool wasReleased(int32_t key) const { return (mark(key) & 0x2) != 0; }
    size_t queuedEvents() const { return queue_.size(); }

    int32_t lastKey = 0;
    int32_t lastCharacter = 0;
    int32_t wheel = 0;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    bool mouseInside = false;
    bool captured = false;

private:
    uint8_t mark(int32_t key) const { return key >= 0 && key < 256 ? marks_[key] : 0; }
    void setMark(int32_t key, uint8_t bit)
    {
        if (key >= 0 && key < 256)
            marks_[key] |= bit;
    }

    uint8_t marks_[256] = {};
    std::deque<EngineInputEvent> queue_;
};

// Modifier bits of an event from a 256-byte keyboard state snapshot
// (high bit = down, low bit = toggled).
int32_t modifierFlags(const uint8_t keyState[256]);

// Position of a posted event: -1, -1 takes the stored mouse position, any
// other position is clamped to the screen (0 .. size - 1).
void resolveEventPosition(int32_t x, int32_t y, const InputFrameState& state,
                          int32_t screenWidth, int32_t screenHeight, EngineInputEvent& event);

// Wheel notches of a wheel message delta, rounded toward zero.
int32_t wheelNotches(int16_t delta);
