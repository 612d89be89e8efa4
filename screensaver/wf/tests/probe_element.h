/*
 * Turns what happens to a scene element into text a test can compare: drawing, input handlers and
 * destruction each append a line to a journal the test owns, while updates are counted instead.
 * The input handlers share one private helper that writes the line, runs an optional hook and then
 * gives the configured answer. Several probes can share one journal, so its order also shows the
 * order of calls between them.
 */
#pragma once

#include "screensaver/wf/tree/element.h"
#include "screensaver/wf/run_loop/input_event.h"

#include <string>
#include <vector>

// Element that writes what happens to it into a shared journal: draws as
// "draw <name>", destruction as "gone <name>", handler calls as
// "<handler> <name>". It accepts points inside its hit rectangle (root
// coordinates) and answers update and the handlers as configured.
class ProbeElement : public wf::Element {
public:
    struct Rect {
        float left, top, right, bottom;
    };

    // The journal is kept by reference and written to even by the destructor, so it must outlive
    // the last reference to the probe.
    ProbeElement(std::vector<std::string>& journal, std::string name, int order = 0)
        : journal_(journal)
    {
        setName(std::move(name));
        setOrder(order);
    }
    ~ProbeElement() override { journal_.push_back("gone " + name()); }

    bool update(float dt) override
    {
        ++updates;
        if (onUpdate)
            onUpdate(*this);
        // The base update stands first in the &&, so the children get their pass even when
        // updateResult is false.
        return wf::Element::update(dt) && updateResult;
    }
    void drawContent() override { journal_.push_back("draw " + name()); }
    bool hitTest(float x, float y) override
    {
        // The right and bottom edges are outside, so the default all-zero rectangle accepts no
        // point.
        return x >= hitRect.left && x < hitRect.right && y >= hitRect.top && y < hitRect.bottom;
    }

    bool leftMouseDown(const wf::InputEvent&) override { return note("leftMouseDown"); }
    bool leftMouseUp(const wf::InputEvent&) override { return note("leftMouseUp"); }
    bool rightMouseDown(const wf::InputEvent&) override { return note("rightMouseDown"); }
    bool rightMouseUp(const wf::InputEvent&) override { return note("rightMouseUp"); }
    bool mouseMoved(const wf::InputEvent&) override { return note("mouseMoved"); }
    bool mouseEntered(const wf::InputEvent&) override { return note("mouseEntered"); }
    bool mouseExited(const wf::InputEvent&) override { return note("mouseExited"); }
    bool scrollWheel(const wf::InputEvent&) override { return note("scrollWheel"); }
    bool keyDown(const wf::InputEvent&) override { return note("keyDown"); }
    bool keyUp(const wf::InputEvent&) override { return note("keyUp"); }

    int updates = 0;
    bool updateResult = true;
    bool handles = false;
    Rect hitRect{0.0f, 0.0f, 0.0f, 0.0f};
    void (*onUpdate)(ProbeElement&) = nullptr;
    void (*onHandler)(ProbeElement&) = nullptr;

private:
    bool note(const char* handler)
    {
        journal_.push_back(std::string(handler) + " " + name());
        if (onHandler)
            onHandler(*this);
        // Read after the hook, so the element must still be alive here even if the hook took it
        // out of the tree.
        return handles;
    }

    std::vector<std::string>& journal_;
};
