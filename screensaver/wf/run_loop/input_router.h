#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/wf/tree/element.h"
#include "screensaver/wf/tree/point.h"

namespace wf {

class CompositeObject;
class InputEvent;
class Responder;

// The application's routing of input events: mouse events go to the element
// under the mouse, key events to the first responder, and an unhandled event
// moves along the next-responder chain. The root responder (the application's
// own) takes whatever has no other start.
class InputRouter {
public:
    // root is searched for the element under the mouse. Neither is owned.
    InputRouter(CompositeObject& root, Responder& rootResponder);

    // Routes one event inside its own autorelease pool, so that elements a
    // handler drops are released right after the event.
    void route(const InputEvent& event);

    // Where key events start; null means the root responder. Not counted.
    Responder* firstResponder() const { return firstResponder_; }
    void setFirstResponder(Responder* responder) { firstResponder_ = responder; }

    // The element the mouse is over, held by the router.
    Element* hoveredElement() const { return hovered_.get(); }
    void clearHoveredElement() { hovered_.reset(); }

    // The mouse in logical coordinates, as of the last mouse move.
    Point mousePosition() const { return mousePosition_; }
    void setMousePosition(Point position) { mousePosition_ = position; }

private:
    using Handler = bool (Responder::*)(const InputEvent&);

    void routeMouseMove(const InputEvent& event);
    void walkChain(Responder* start, Handler handler, const InputEvent& event);

    CompositeObject& root_;
    Responder& rootResponder_;
    Responder* firstResponder_ = nullptr;
    ph::Pointer<Element> hovered_;
    Point mousePosition_;
};

} // namespace wf
