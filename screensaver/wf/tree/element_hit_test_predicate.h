#pragma once

namespace wf {

class Element;

// Decides whether an element accepts a point given in root coordinates.
class ElementHitTestPredicate {
public:
    ElementHitTestPredicate(float x, float y) : x_(x), y_(y) {}

    // Slot 0: false for elements excluded from hit testing, otherwise the
    // element's own hitTest.
    virtual bool test(Element& element) const;
    virtual ~ElementHitTestPredicate() = default;

    float x() const { return x_; }
    float y() const { return y_; }

private:
    float x_;
    float y_;
};

} // namespace wf
