/*
 * Sends an input event to a chain of responders chosen by its type: button and wheel events start
 * at the remembered hovered element, key events at the first responder. A mouse move first
 * searches the tree and may change the hovered element, so later clicks go where the last move
 * left it, not to the position in their own event. A chain walk ends at the first handler that
 * returns true.
 */
#include "screensaver/wf/run_loop/input_router.h"

#include "screensaver/ph/autorelease_pool.h"
#include "screensaver/wf/tree/composite_object.h"
#include "screensaver/wf/tree/element_hit_test_predicate.h"
#include "screensaver/wf/tree/find_element_at.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/tree/responder.h"

#include <algorithm>
#include <vector>

namespace wf {

InputRouter::InputRouter(CompositeObject& root, Responder& rootResponder)
    : root_(root), rootResponder_(rootResponder)
{
}

void InputRouter::route(const InputEvent& event)
{
    // Declared before the dispatch, so it outlasts the handlers run by the returns below.
    ph::AutoreleasePool pool;
    Responder* hovered = hovered_.get();
    switch (event.type) {
    case InputEvent::kLeftMouseDown:
        return walkChain(hovered, &Responder::leftMouseDown, event);
    case InputEvent::kLeftMouseUp:
        return walkChain(hovered, &Responder::leftMouseUp, event);
    case InputEvent::kRightMouseDown:
        return walkChain(hovered, &Responder::rightMouseDown, event);
    case InputEvent::kRightMouseUp:
        return walkChain(hovered, &Responder::rightMouseUp, event);
    case InputEvent::kScrollWheel:
        return walkChain(hovered, &Responder::scrollWheel, event);
    case InputEvent::kMouseMoved:
        return routeMouseMove(event);
    case InputEvent::kKeyDown:
        return walkChain(firstResponder_, &Responder::keyDown, event);
    case InputEvent::kKeyUp:
        return walkChain(firstResponder_, &Responder::keyUp, event);
    default:
        return; // middle buttons and unknown engine events
    }
}

void InputRouter::routeMouseMove(const InputEvent& event)
{
    mousePosition_ = {event.x, event.y};
    ph::Pointer<Element> under =
        findElementAt(&root_, ElementHitTestPredicate(mousePosition_.x, mousePosition_.y));
    // Both may be null: a move over no element then goes to the root responder as mouseMoved.
    if (under.get() == hovered_.get()) {
        walkChain(hovered_.get(), &Responder::mouseMoved, event);
        return;
    }
    // Crossing into another element is reported as exit and enter only.
    ph::Pointer<Element> left = hovered_;
    // The local pointer keeps the old element alive through its exit handler and the reassignment
    // below.
    if (left)
        left->mouseExited(event);
    hovered_ = under.get();
    if (under)
        under->mouseEntered(event);
}

void InputRouter::walkChain(Responder* start, Handler handler, const InputEvent& event)
{
    // Chains are a few links long; remembering them stops a looped chain
    // from spinning forever.
    std::vector<Responder*> visited;
    for (Responder* responder = start ? start : &rootResponder_; responder;) {
        if (std::find(visited.begin(), visited.end(), responder) != visited.end())
            return;
        visited.push_back(responder);
        // Read before the handler runs, so a handler that relinks its responder does not redirect
        // this walk.
        Responder* next = responder->nextResponder();
        if ((responder->*handler)(event))
            return;
        responder = next;
    }
}

} // namespace wf
