#pragma once

namespace wf {

class InputEvent;

// Receives input events. Each handler returns true when it handled the event;
// an unhandled event moves on to nextResponder. The handlers keep a fixed
// slot order.
class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // Slot 0: no caller in this program.
    virtual bool otherEvent(const InputEvent& event);
    // Slots 1 to 10.
    virtual bool leftMouseDown(const InputEvent& event);
    virtual bool leftMouseUp(const InputEvent& event);
    virtual bool rightMouseDown(const InputEvent& event);
    virtual bool rightMouseUp(const InputEvent& event);
    virtual bool mouseMoved(const InputEvent& event);
    virtual bool mouseEntered(const InputEvent& event);
    virtual bool mouseExited(const InputEvent& event);
    virtual bool scrollWheel(const InputEvent& event);
    virtual bool keyDown(const InputEvent& event);
    virtual bool keyUp(const InputEvent& event);
    // Slots 11 to 13: queries with no caller in this program.
    virtual bool acceptsFirstResponder();
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    // Appended after the handlers, so their slots stay as they are.
    virtual ~Responder() = default;

    // Not counted: whoever links responders keeps them alive.
    Responder* nextResponder() const { return nextResponder_; }
    void setNextResponder(Responder* next) { nextResponder_ = next; }

private:
    Responder* nextResponder_ = nullptr;
};

} // namespace wf
