#pragma once

namespace wf {

class Element;
class ElementHitTestPredicate;
class Object;

// The topmost element of the subtree that the predicate accepts, searched in
// the reverse of the drawing order; null when none does. An element the
// predicate refuses still lets its children be found.
Element* findElementAt(Object* object, const ElementHitTestPredicate& predicate);

} // namespace wf
