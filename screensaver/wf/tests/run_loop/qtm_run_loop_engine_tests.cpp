/*
 * Checks the adapter that lets a run loop drive the QTM engine, using the real engine. The first
 * tests cover how the adapter counts its references and passes calls on, without initiating the
 * engine. The later fixture initiates one inside a host window, sends it window messages and
 * follows them through the engine's queue and the run loop to a recording delegate. A temporary
 * EngineHostStartup serves throughout to see whether an engine exists and which one it is.
 */
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/run_loop/qtm_run_loop_engine.h"
#include "screensaver/wf/run_loop/run_loop.h"
#include "screensaver/wf/run_loop/run_loop_delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qtm_state;

namespace {

// Serves as a recognizable address to set and read back; the tests that use it expect the start to
// fail.
bool frameThatNeverEnds() { return false; }

// Each test starts and ends without an engine: every reference the adapter
// took is given back.
class QtmRunLoopEngineTest : public ::testing::Test {
protected:
    // Looking through a temporary EngineHostStartup leaves no engine behind, so the same check can
    // be repeated at any point of a test.
    void SetUp() override { ASSERT_EQ(EngineHostStartup().engine(), nullptr); }
    void TearDown() override { EXPECT_EQ(EngineHostStartup().engine(), nullptr); }
};

TEST_F(QtmRunLoopEngineTest, ReferencesKeepTheOneEngineAliveUntilTheLastIsGivenBack)
{
    wf::QtmRunLoopEngine adapter;
    adapter.acquire();
    QTM* const engine = EngineHostStartup().engine();
    ASSERT_NE(engine, nullptr);
    // The second acquire finds the existing engine and adds a reference to it, so two releases are
    // needed before it goes away.
    adapter.acquire();
    EXPECT_EQ(EngineHostStartup().engine(), engine);
    EXPECT_EQ(adapter.heldReferences(), 2);

    adapter.release();
    EXPECT_EQ(EngineHostStartup().engine(), engine);
    adapter.release();
    EXPECT_EQ(EngineHostStartup().engine(), nullptr);

    // One release too many must not take a reference somebody else holds.
    QTM* const other = QTM::create();
    adapter.release();
    EXPECT_EQ(EngineHostStartup().engine(), other);
    other->Release();
}

TEST_F(QtmRunLoopEngineTest, ReferencesStillHeldAreGivenBackWithTheAdapter)
{
    {
        // The inner scope destroys the adapter with two references outstanding. Giving back just
        // one would leave the engine alive and fail the check below.
        wf::QtmRunLoopEngine adapter;
        adapter.acquire();
        adapter.acquire();
    }
    EXPECT_EQ(EngineHostStartup().engine(), nullptr);
}

TEST_F(QtmRunLoopEngineTest, OperationsReachTheEngineTheyNameBeside)
{
    wf::QtmRunLoopEngine adapter;
    adapter.acquire();
    // Taken after acquire(), since before it there is no engine to find. The checks ask this
    // engine directly and compare with what the adapter did or said.
    QTM* const engine = EngineHostStartup().engine();

    adapter.setFrameFunction(&frameThatNeverEnds);
    EXPECT_EQ(engine->System_GetFunc(FrameFunction), &frameThatNeverEnds);
    EXPECT_EQ(adapter.frameDelta(), engine->Timer_FrameDelta());
    wf::EngineInputRecord record;
    EXPECT_FALSE(adapter.popEvent(record));
    // Not initiated: the engine refuses to start and says why.
    EXPECT_FALSE(adapter.start());
    EXPECT_STREQ(engine->System_GetErrorText(), "System_Start: System_Initiate wasn't called");

    adapter.release();
}

TEST_F(QtmRunLoopEngineTest, WithoutAReferenceNothingReachesAnEngine)
{
    wf::QtmRunLoopEngine adapter;
    // With no reference held the call has no engine to go to and is dropped without an error.
    adapter.setFrameFunction(&frameThatNeverEnds);
    EXPECT_FALSE(adapter.start());
    EXPECT_EQ(adapter.frameDelta(), 0.0f);
    wf::EngineInputRecord record;
    // A marker value: an adapter that wrote into the record before reporting failure would
    // overwrite the 99.
    record.type = 99;
    EXPECT_FALSE(adapter.popEvent(record));
    EXPECT_EQ(record.type, 99);
    EXPECT_EQ(EngineHostStartup().engine(), nullptr);
}

// Notes the loop's calls and the events it hands on.
class RecordingDelegate : public wf::RunLoopDelegate {
public:
    void handleEvent(wf::RunLoop&, wf::InputEvent& event) override
    {
        // Events go into a list of their own, so the journal holds just the order of the loop's
        // calls. The fields are copied because the event is passed by reference and belongs to the
        // caller.
        events.push_back({event.type, event.key, event.character, event.wheel, event.x, event.y});
    }
    void willRun(wf::RunLoop&) override { journal.push_back("willRun"); }
    void didStop(wf::RunLoop&) override { journal.push_back("didStop"); }
    void runFrame(wf::RunLoop&, float dt) override
    {
        journal.push_back("runFrame");
        deltas.push_back(dt);
    }

    std::vector<std::string> journal;
    std::vector<float> deltas;
    struct Seen {
        int32_t type, key, character, wheel;
        float x, y;
    };
    std::vector<Seen> events;
};

// The engine as a child of a host window, the way a preview runs it: each
// start runs one frame and returns.
class RunLoopOnTheEngine : public QtmRunLoopEngineTest {
protected:
    void SetUp() override
    {
        // The base check for a leftover engine must come before QTM::create(), which would make it
        // fail.
        QtmRunLoopEngineTest::SetUp();
        host_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        engine_ = QTM::create();
        engine_->System_SetHwnd(ParentWindow, host_);
        engine_->System_SetInt(ScreenWidth, 320);
        engine_->System_SetInt(ScreenHeight, 240);
        engine_->System_SetBool(UseSound, false);
        ASSERT_TRUE(engine_->System_Initiate()) << engine_->System_GetErrorText();
        // Set after the assertion above has passed. TearDown runs even when SetUp fails, and this
        // tells it whether there is anything to finish.
        initiated_ = true;
        loop_->setDelegate(&delegate_);
        loop_->setEngine(&adapter_);
    }

    void TearDown() override
    {
        // The loop goes first, while the engine still exists: a loop left running leaves the stack
        // and gives back its engine reference here, which the next two checks rely on.
        loop_.reset();
        EXPECT_EQ(wf::RunLoop::stackDepth(), 0u);
        EXPECT_EQ(adapter_.heldReferences(), 0);
        if (engine_ != nullptr) {
            if (initiated_)
                engine_->System_Finish();
            engine_->Release();
        }
        if (host_ != nullptr)
            DestroyWindow(host_);
        // Messages still queued for this thread are discarded without being dispatched, so they
        // cannot reach the loop of the next test.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        QtmRunLoopEngineTest::TearDown();
    }

    void send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // SendMessage returns after the window procedure has handled the message, so the input has
        // reached the engine before the test calls run().
        SendMessageA(engine_->System_GetHwnd(EngineWindow), message, wParam, lParam);
    }

    QTM* engine_ = nullptr;
    HWND host_ = nullptr;
    bool initiated_ = false;
    RecordingDelegate delegate_;
    wf::QtmRunLoopEngine adapter_;
    ph::Pointer<wf::RunLoop> loop_{new wf::RunLoop, ph::adopt};
};

TEST_F(RunLoopOnTheEngine, OneFrameRunsAndTheLoopStaysOnTheStack)
{
    // lParam is packed as Windows does it for a key press: repeat count 1 in the low word and scan
    // code 0x1E from bit 16.
    send(WM_KEYDOWN, 'A', 1 | (0x1E << 16));
    send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), MAKELPARAM(0, 0));

    loop_->run();

    // No "didStop": the start returned after one frame, but the loop has not been stopped.
    EXPECT_EQ(delegate_.journal, (std::vector<std::string>{"willRun", "runFrame"}));
    ASSERT_EQ(delegate_.deltas.size(), 1u);
    EXPECT_EQ(delegate_.deltas[0], engine_->Timer_FrameDelta());
    EXPECT_TRUE(loop_->running());
    EXPECT_EQ(wf::RunLoop::top(), loop_.get());
    EXPECT_EQ(engine_->System_GetFunc(FrameFunction), &wf::runLoopFrameCallback);

    // Every field came through from the engine's queue.
    ASSERT_EQ(delegate_.events.size(), 3u);
    EXPECT_EQ(delegate_.events[0].type, wf::InputEvent::kKeyDown);
    EXPECT_EQ(delegate_.events[0].key, 'A');
    // The key is the virtual key code 'A', while the character is the lower-case letter typed
    // without shift.
    EXPECT_EQ(delegate_.events[0].character, 'a');
    EXPECT_EQ(delegate_.events[1].type, wf::InputEvent::kMouseMoved);
    // No event scale was set, so the client coordinates packed by MAKELPARAM(30, 40) arrive
    // unchanged.
    EXPECT_EQ(delegate_.events[1].x, 30.0f);
    EXPECT_EQ(delegate_.events[1].y, 40.0f);
    EXPECT_EQ(delegate_.events[2].type, wf::InputEvent::kScrollWheel);
    // The message carried 2 * WHEEL_DELTA; the event counts whole notches, hence 2.
    EXPECT_EQ(delegate_.events[2].wheel, 2);

    // The host's next start runs the next frame, where the stop takes effect.
    loop_->requestStop();
    // Started directly on the engine rather than through run(): the loop's callback is still
    // installed as the frame function, so this frame finds the loop on top of the stack and ends
    // it.
    EXPECT_TRUE(engine_->System_Start());
    EXPECT_EQ(delegate_.journal.back(), "didStop");
    EXPECT_FALSE(loop_->running());
    EXPECT_EQ(wf::RunLoop::stackDepth(), 0u);
}

} // namespace
