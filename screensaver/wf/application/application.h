#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/wf/host/application_win32.h"
#include "screensaver/wf/tree/composite_object.h"
#include "screensaver/wf/run_loop/input_router.h"
#include "screensaver/wf/run_loop/qtm_run_loop_engine.h"
#include "screensaver/wf/tree/responder.h"
#include "screensaver/wf/run_loop/run_loop.h"
#include "screensaver/wf/run_loop/run_loop_delegate.h"

#include <cstdint>
#include <string>

class QTM;

namespace wf {

// The root of the element tree and the tie between the framework and the
// engine: it configures the engine from its settings file, starts the Win32
// host, makes the render context and the font cache, draws the tree from
// the engine's render function, routes input and tears everything down in
// order. A program makes exactly one.
class Application : public CompositeObject,
                    public RunLoopDelegate,
                    public Responder,
                    public ApplicationWin32 {
public:
    // Bit of applicationFlags(): the window has the focus.
    static constexpr uint32_t kHasFocus = 1u << 4;
    static constexpr int32_t kConsoleKey = 192;

    Application();
    ~Application() override;

    // Object slot 1: updates the children; the application never finishes.
    bool update(float dt) override;
    // Slot 13: reserved.
    virtual void reserved();
    // Slots 14 to 20.
    virtual bool focusLost();
    virtual bool focusGained();
    virtual int displaySystemMessage(const std::string& caption, const std::string& text);
    virtual bool windowedToggled();
    virtual void updateFirstResponder();
    virtual void willDraw(int32_t stamp);
    virtual void didDraw(int32_t stamp);

    // Run-loop delegate.
    void handleEvent(RunLoop& loop, InputEvent& event) override;
    void runFrame(RunLoop& loop, float dt) override;

    // Responder: every key is handled; the console key shows or hides the
    // console.
    bool keyDown(const InputEvent& event) override;

    // Host slot 0: configures the engine and starts the host (initialisation).
    bool startSystem() override;

    // Seeds the engine's random numbers and runs mainApplication's run loop.
    static void run();
    // The engine render function's work: one pass over the tree.
    void render();
    void setCursorMode(int32_t mode);

    // The application most recently constructed; the engine callbacks reach
    // it through this.
    static Application* sharedApplication;
    // The application the host program runs.
    static Application* mainApplication;

    uint32_t applicationFlags() const { return applicationFlags_; }
    RunLoop* runLoop() const { return runLoop_.get(); }
    int32_t cursorMode() const { return cursorMode_; }
    void setCursorModeField(int32_t mode) { cursorMode_ = mode; }
    Point mousePosition() const { return router_.mousePosition(); }
    Responder* firstResponder() const { return router_.firstResponder(); }
    Element* hoveredElement() const { return router_.hoveredElement(); }
    const std::string& settingsFileName() const { return settingsFileName_; }
    void setSettingsFileName(const std::string& name) { settingsFileName_ = name; }
    // The application's own engine reference.
    QTM* engine() const { return engine_; }

private:
    bool initialise();

    uint32_t applicationFlags_ = kHasFocus;
    QtmRunLoopEngine runLoopEngine_;
    ph::Pointer<RunLoop> runLoop_;
    int32_t cursorMode_ = 2;
    InputRouter router_;
    std::string settingsFileName_ = "app.ini";
    QTM* engine_ = nullptr;
};

} // namespace wf
