/*
 * Adapts the run loop's engine operations to calls on QTM and counts the references it takes. The
 * checks at the top run at compile time and let popEvent copy an event without translating it.
 * After that, acquire must come first: it fills the pointer that the other operations test before
 * use, and the release that brings the count to zero clears it again.
 */
#include "screensaver/wf/run_loop/qtm_run_loop_engine.h"

#include "screensaver/engine/qtm.h"

#include <cstddef>
#include <type_traits>

namespace wf {
namespace {

// The framework's copy of the engine's input event must keep the engine's
// layout and type numbers: a field moved on either side fails here.
template <typename A, typename B>
constexpr bool sameType = std::is_same<A, B>::value;

// Catches a field added on one side that the checks by name below do not list.
static_assert(sizeof(EngineInputRecord) == sizeof(EngineInputEvent), "input event size differs");
// offsetof is only guaranteed for standard-layout types, so the field checks below rest on this
// one.
static_assert(std::is_standard_layout<EngineInputRecord>::value, "input record layout");
// Offset and type are checked apart: an int32_t turned into a float keeps its offset and the
// struct's size, and only the type check sees it.
#define SAME_FIELD(field)                                                                                    \
    static_assert(offsetof(EngineInputRecord, field) == offsetof(EngineInputEvent, field),                   \
                  "input event field " #field " moved");                                                     \
    static_assert(sameType<decltype(EngineInputRecord::field), decltype(EngineInputEvent::field)>,           \
                  "input event field " #field " changed type")
SAME_FIELD(type);
SAME_FIELD(key);
SAME_FIELD(flags);
SAME_FIELD(character);
SAME_FIELD(wheel);
SAME_FIELD(x);
SAME_FIELD(y);
#undef SAME_FIELD

// Both arguments convert to int32_t, so constants declared with different types on the two sides
// compare as plain numbers.
constexpr bool sameNumber(int32_t framework, int32_t engine) { return framework == engine; }

// popEvent passes the type number through as it is, so a renumbered event would be routed as
// another kind.
static_assert(sameNumber(EngineInputRecord::kKeyDown, InputKeyDown) &&
                  sameNumber(EngineInputRecord::kKeyUp, InputKeyUp) &&
                  sameNumber(EngineInputRecord::kButtonDown, InputButtonDown) &&
                  sameNumber(EngineInputRecord::kButtonUp, InputButtonUp) &&
                  sameNumber(EngineInputRecord::kMouseMove, InputMouseMove) &&
                  sameNumber(EngineInputRecord::kWheel, InputMouseWheel),
              "input event types differ");
// setFrameFunction hands the pointer over without a cast.
static_assert(sameType<RunLoopEngine::FrameFunction, QTM_Callback>, "frame function type differs");

} // namespace

QtmRunLoopEngine::~QtmRunLoopEngine()
{
    // Each pass lowers held_ by one, so the loop ends; with two references held it runs twice.
    while (held_ > 0)
        release();
}

void QtmRunLoopEngine::acquire()
{
    // Every call takes a further reference, even when one is held, and each needs its own release.
    engine_ = QTM::create();
    ++held_;
}

void QtmRunLoopEngine::release()
{
    if (held_ == 0)
        return;
    engine_->Release();
    // With two held, the first release leaves the pointer usable for the outer holder; the second
    // clears it, so later calls see null and not a dead engine.
    if (--held_ == 0)
        engine_ = nullptr;
}

void QtmRunLoopEngine::setFrameFunction(FrameFunction frame)
{
    // Nothing is remembered for later: the function must be set after acquire, as RunLoop::run
    // does.
    if (engine_ != nullptr)
        engine_->System_SetFunc(qtm_state::FrameFunction, frame);
}

bool QtmRunLoopEngine::start()
{
    // The caller's reference must last through the call: a frame inside it goes from one to two
    // and back to one, so engine_ stays set.
    return engine_ != nullptr && engine_->System_Start();
}

float QtmRunLoopEngine::frameDelta()
{
    return engine_ != nullptr ? engine_->Timer_FrameDelta() : 0.0f;
}

bool QtmRunLoopEngine::popEvent(EngineInputRecord& record)
{
    EngineInputEvent event;
    // On false the caller's record is left untouched.
    if (engine_ == nullptr || !engine_->Input_PopEvent(&event))
        return false;
    record.type = event.type;
    record.key = event.key;
    record.flags = event.flags;
    record.character = event.character;
    record.wheel = event.wheel;
    record.x = event.x;
    record.y = event.y;
    return true;
}

} // namespace wf
