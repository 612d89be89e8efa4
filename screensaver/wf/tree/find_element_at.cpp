#include "screensaver/wf/tree/find_element_at.h"

#include "screensaver/wf/tree/element.h"
#include "screensaver/wf/tree/element_hit_test_predicate.h"

#include <cstddef>

namespace wf {

Element* findElementAt(Object* object, const ElementHitTestPredicate& predicate)
{
    if (!object)
        return nullptr;
    CompositeObject* composite = object->asComposite();
    if (!composite)
        return nullptr;
    composite->sortChildrenIfNeeded();

    // Entries run from the highest order down: children in front of the
    // composite's own content first, then the composite, then those behind.
    std::size_t i = 0;
    for (; i < composite->childCount(); ++i) {
        Object* child = composite->childAt(i);
        if (!child)
            continue;
        if (child->order() < 0)
            break;
        if (child->visible())
            if (Element* found = findElementAt(child, predicate))
                return found;
    }
    if (Element* element = dynamic_cast<Element*>(composite))
        if (predicate.test(*element))
            return element;
    for (; i < composite->childCount(); ++i) {
        Object* child = composite->childAt(i);
        if (child && child->visible())
            if (Element* found = findElementAt(child, predicate))
                return found;
    }
    return nullptr;
}

} // namespace wf
