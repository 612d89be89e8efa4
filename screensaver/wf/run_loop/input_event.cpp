/*
 * Translates one record of the engine's input queue into the framework's event, undoing the
 * picture scale on the position and mapping the engine's type and button code to a single type.
 */
#include "screensaver/wf/run_loop/input_event.h"

namespace wf {
namespace {

constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;

// With a scale of 1.28, a client position of 640 becomes the logical position 500.
float unscale(float value, float scale)
{
    // A scale of zero would make every position infinite; treat it as none.
    return scale != 0.0f ? value / scale : value;
}

} // namespace

InputEvent::InputEvent(const EngineInputRecord& record, float scaleX, float scaleY)
    : x(unscale(record.x, scaleX)),
      y(unscale(record.y, scaleY)),
      type(typeOf(record)),
      wheel(record.wheel),
      key(record.key),
      character(record.character),
      flags(static_cast<uint32_t>(record.flags))
{
}

InputEvent::Type InputEvent::typeOf(const EngineInputRecord& record)
{
    switch (record.type) {
    case EngineInputRecord::kKeyDown:
        return kKeyDown;
    case EngineInputRecord::kKeyUp:
        return kKeyUp;
    case EngineInputRecord::kButtonDown:
        // The engine has one button-down type and tells the buttons apart by key, so both are
        // needed to choose. Key 4, the middle button, matches neither side and gives kNone.
        return record.key == kLeftButton ? kLeftMouseDown : record.key == kRightButton ? kRightMouseDown : kNone;
    case EngineInputRecord::kButtonUp:
        return record.key == kLeftButton ? kLeftMouseUp : record.key == kRightButton ? kRightMouseUp : kNone;
    case EngineInputRecord::kMouseMove:
        return kMouseMoved;
    case EngineInputRecord::kWheel:
        return kScrollWheel;
    default:
        return kNone;
    }
}

} // namespace wf
