/*
 * Refuses flagged elements before their own hitTest is asked about the stored point.
 */
#include "screensaver/wf/tree/element_hit_test_predicate.h"

#include "screensaver/wf/tree/element.h"

namespace wf {

bool ElementHitTestPredicate::test(Element& element) const
{
    if (element.flags() & Element::kExcludedFromHitTest)
        return false;
    return element.hitTest(x_, y_);
}

} // namespace wf
