/*
 * Tests the run loop without a real engine: a scripted one supplies the input queue, a frame delta
 * of 0.25 and a limited number of frames per start. run() puts the loop on a stack and starts the
 * engine, whose frame callback then drives whichever loop is on top. The delegate writes its calls
 * to a journal, so the tests can compare the exact order of willRun, frames, events and didStop. A
 * loop can stay on the stack after run() returns, and its destruction takes it off.
 */
#include "screensaver/wf/tests/run_loop/scripted_engine.h"

#include "screensaver/ph/pointer.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/run_loop/run_loop.h"
#include "screensaver/wf/run_loop/run_loop_delegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Delegate that notes every call; runFrame also runs an optional action.
class RecordingDelegate : public wf::RunLoopDelegate {
public:
    // A name such as "inner" becomes the prefix "inner ", which tells two delegates apart in one
    // journal; without a name no stray space is added.
    explicit RecordingDelegate(Journal& journal, std::string name = "")
        : journal_(journal), prefix_(name.empty() ? "" : name + " ") {}

    void handleEvent(wf::RunLoop&, wf::InputEvent& event) override
    {
        // Coordinates are cut to whole numbers for the text, so the tests choose positions that
        // scale to integers.
        journal_.push_back(prefix_ + "event " + std::to_string(event.type) + " at " +
                           std::to_string(static_cast<int>(event.x)) + "," +
                           std::to_string(static_cast<int>(event.y)));
        events.push_back({event.type, event.key, event.character, event.wheel, event.flags});
    }
    void willRun(wf::RunLoop&) override { journal_.push_back(prefix_ + "willRun"); }
    void didStop(wf::RunLoop&) override { journal_.push_back(prefix_ + "didStop"); }
    void runFrame(wf::RunLoop& loop, float dt) override
    {
        // std::to_string gives six decimals, "0.250000" for the scripted delta; the first four
        // characters leave "0.25".
        journal_.push_back(prefix_ + "runFrame " + std::to_string(dt).substr(0, 4));
        if (onFrame)
            onFrame(loop);
    }

    struct Seen {
        int32_t type, key, character, wheel;
        uint32_t flags;
    };
    std::vector<Seen> events;
    std::function<void(wf::RunLoop&)> onFrame;

private:
    Journal& journal_;
    std::string prefix_;
};

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(wf::RunLoop::stackDepth(), 0u);
        loop->setDelegate(&delegate);
        loop->setEngine(&engine);
    }
    void TearDown() override
    {
        loop.reset(); // a loop left running leaves the stack with it
        EXPECT_EQ(wf::RunLoop::stackDepth(), 0u);
        // Zero means that the acquires were matched by releases, also for a loop destroyed while
        // it was still running.
        EXPECT_EQ(engine.references, 0);
    }

    Journal journal;
    // The loop is given the addresses of the delegate and the engine, so it is declared after both
    // and would be destroyed before them.
    RecordingDelegate delegate{journal};
    ScriptedEngine engine;
    ph::Pointer<wf::RunLoop> loop{new wf::RunLoop, ph::adopt};
};

TEST_F(RunLoopTest, StopRequestedBeforeRunEndsInTheFirstFrameWithoutWork)
{
    loop->requestStop();
    loop->run();

    EXPECT_EQ(journal, (Journal{"willRun", "didStop"}));
    // run() keeps a stop requested earlier. The engine still has to call one frame, because the
    // stop is noticed there, but that frame never gets to runFrame.
    EXPECT_EQ(engine.framesRun, 1);
    EXPECT_EQ(loop->flags(), 0u);
    EXPECT_EQ(wf::RunLoop::stackDepth(), 0u);
    EXPECT_EQ(loop->refCount(), 1);
}

TEST_F(RunLoopTest, OneFramePerStartLeavesTheLoopRunningOnTheStack)
{
    engine.framesPerStart = 1;
    loop->run();

    EXPECT_EQ(journal, (Journal{"willRun", "runFrame 0.25"}));
    EXPECT_TRUE(loop->running());
    EXPECT_EQ(wf::RunLoop::top(), loop.get());
    // Counting it would form a cycle of ownership in effect: a loop left running could not be
    // destroyed by dropping the last outside reference.
    EXPECT_EQ(loop->refCount(), 1); // the stack entry is not counted
    EXPECT_EQ(engine.starts, 1);
}

TEST_F(RunLoopTest, StopRequestedInAFrameTakesEffectAtTheNextOne)
{
    engine.framesPerStart = 10;
    int frames = 0;
    delegate.onFrame = [&](wf::RunLoop& running) {
        // The second frame asks for the stop and still completes; the third one ends the loop
        // without calling runFrame. That makes three engine frames for two "runFrame" entries.
        if (++frames == 2)
            running.requestStop();
    };
    loop->run();

    EXPECT_EQ(journal, (Journal{"willRun", "runFrame 0.25", "runFrame 0.25", "didStop"}));
    EXPECT_EQ(engine.framesRun, 3);
    EXPECT_FALSE(loop->running());

    // A stopped loop can be run again.
    journal.clear();
    // The action captured this counter by reference. Left at 2 it would go on to 3 and never equal
    // 2 again, so no stop would be requested.
    frames = 0;
    loop->run();
    EXPECT_EQ(journal, (Journal{"willRun", "runFrame 0.25", "runFrame 0.25", "didStop"}));
}

TEST_F(RunLoopTest, NestedLoopTakesTheFramesUntilItStops)
{
    engine.framesPerStart = 10;
    RecordingDelegate innerDelegate(journal, "inner");
    ph::Pointer<wf::RunLoop> inner(new wf::RunLoop, ph::adopt);
    inner->setDelegate(&innerDelegate);
    // Both loops share the engine, so the inner start runs nested inside a frame of the outer one.
    inner->setEngine(&engine);
    innerDelegate.onFrame = [](wf::RunLoop& running) { running.requestStop(); };
    int outerFrames = 0;
    delegate.onFrame = [&](wf::RunLoop& running) {
        ++outerFrames;
        if (outerFrames == 1) {
            // The inner loop is now on top and receives the frames: its first asks for the stop,
            // its second ends it. Only then does this call return, with the outer loop on top
            // again.
            inner->run();
            EXPECT_EQ(wf::RunLoop::top(), loop.get());
        } else {
            // Reached in the second outer frame; the stop takes effect in the third, which adds
            // just "didStop".
            running.requestStop();
        }
    };

    loop->run();

    EXPECT_EQ(journal, (Journal{"willRun", "runFrame 0.25", "inner willRun", "inner runFrame 0.25",
                                "inner didStop", "runFrame 0.25", "didStop"}));
}

TEST_F(RunLoopTest, EventsReachTheDelegateInLogicalCoordinates)
{
    // Engine coordinates are divided by the scale: 10,20 becomes 5,5 and 200,100 becomes 100,25.
    loop->setEventScale(2.0f, 4.0f);
    engine.queue = {
        {1, 65, 0x1, 'A', 0, 10, 20},
        {3, 4, 0, 0, 0, 200, 100}, // middle button: no type of its own
        {5, 0, 0, 0, 0, 200, 100},
        {6, 0, 0x2, 0, -3, 0, 0},
    };
    loop->run();

    // The frame's work comes before its events, and one frame empties the whole queue. The middle
    // button is still handed on, as type 0.
    EXPECT_EQ(journal, (Journal{"willRun", "runFrame 0.25", "event 7 at 5,5", "event 0 at 100,25",
                                "event 5 at 100,25", "event 6 at 0,0"}));
    ASSERT_EQ(delegate.events.size(), 4u);
    EXPECT_EQ(delegate.events[0].key, 65);
    EXPECT_EQ(delegate.events[0].character, 'A');
    EXPECT_EQ(delegate.events[0].flags, 0x1u);
    EXPECT_EQ(delegate.events[3].wheel, -3);
    EXPECT_EQ(delegate.events[3].flags, 0x2u);
    EXPECT_TRUE(engine.queue.empty());
}

TEST_F(RunLoopTest, AFrameWithoutADelegateStillDrainsTheQueue)
{
    loop->setDelegate(nullptr);
    engine.queue = {{1, 65, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 1, 1}};
    // Called directly, without run(). The false answer tells the engine to go on, and the drained
    // queue keeps old input from piling up for a later delegate.
    EXPECT_FALSE(loop->frame());
    EXPECT_TRUE(engine.queue.empty());
}

TEST_F(RunLoopTest, ALoopReleasedWhileOnTheStackLeavesIt)
{
    loop->run();
    ASSERT_EQ(wf::RunLoop::stackDepth(), 1u);
    // The stack does not own the loop, so this drops the last reference and the destructor has to
    // remove the entry.
    loop.reset();
    EXPECT_EQ(wf::RunLoop::stackDepth(), 0u);
    // Nothing left to drive: the engine is told to leave its frame loop.
    EXPECT_TRUE(wf::runLoopFrameCallback());
}

TEST_F(RunLoopTest, WithoutAnEngineNothingStarts)
{
    loop->setEngine(nullptr);
    loop->run();
    EXPECT_EQ(journal, (Journal{"willRun"}));
    // The loop enters the stack and counts as running even though no frame will come; TearDown
    // removes it by releasing it.
    EXPECT_TRUE(loop->running());
    EXPECT_EQ(engine.starts, 0);
}

TEST(InputEventType, FollowsTheEngineEventTable)
{
    struct Case {
        int32_t engineType, key, expected;
    };
    // Presses (3) and releases (4) are told apart further by the key: 1 is left, 2 is right, and 4
    // gives kNone. The rows with 0, 7 and -1 check types that have no mapping, including one below
    // zero.
    const Case cases[] = {
        {1, 65, wf::InputEvent::kKeyDown},        {2, 65, wf::InputEvent::kKeyUp},
        {3, 1, wf::InputEvent::kLeftMouseDown},   {3, 2, wf::InputEvent::kRightMouseDown},
        {3, 4, wf::InputEvent::kNone},            {4, 1, wf::InputEvent::kLeftMouseUp},
        {4, 2, wf::InputEvent::kRightMouseUp},    {4, 4, wf::InputEvent::kNone},
        {5, 0, wf::InputEvent::kMouseMoved},      {6, 0, wf::InputEvent::kScrollWheel},
        {0, 0, wf::InputEvent::kNone},            {7, 0, wf::InputEvent::kNone},
        {-1, 0, wf::InputEvent::kNone},
    };
    for (const Case& c : cases) {
        wf::EngineInputRecord record;
        record.type = c.engineType;
        record.key = c.key;
        EXPECT_EQ(wf::InputEvent(record, 1, 1).type, c.expected) << c.engineType << "/" << c.key;
    }
}

} // namespace
