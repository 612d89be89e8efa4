/*
 * Gives the base answers for a responder that overrides nothing: the input handlers return false
 * without looking at the event or calling nextResponder, so passing it along the chain is left to
 * whoever called them.
 */
#include "screensaver/wf/tree/responder.h"

namespace wf {

bool Responder::otherEvent(const InputEvent&) { return false; }
bool Responder::leftMouseDown(const InputEvent&) { return false; }
bool Responder::leftMouseUp(const InputEvent&) { return false; }
bool Responder::rightMouseDown(const InputEvent&) { return false; }
bool Responder::rightMouseUp(const InputEvent&) { return false; }
bool Responder::mouseMoved(const InputEvent&) { return false; }
bool Responder::mouseEntered(const InputEvent&) { return false; }
bool Responder::mouseExited(const InputEvent&) { return false; }
bool Responder::scrollWheel(const InputEvent&) { return false; }
bool Responder::keyDown(const InputEvent&) { return false; }
bool Responder::keyUp(const InputEvent&) { return false; }
bool Responder::acceptsFirstResponder() { return false; }
// Unlike acceptsFirstResponder, this and resignFirstResponder agree by default, so a derived class
// overrides them just to refuse.
bool Responder::becomeFirstResponder() { return true; }
bool Responder::resignFirstResponder() { return true; }

} // namespace wf
