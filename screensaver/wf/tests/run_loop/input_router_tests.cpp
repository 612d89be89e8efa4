/*
 * Sends hand-made events through an InputRouter and compares the journal that the probes and the
 * root responder share. Two probes lie under the root, a over x 0 to 10 and b over x 20 to 30,
 * with a gap between them. Mouse moves settle which element is hovered, buttons and the wheel then
 * follow that element, and keys start at the first responder instead. An event that a responder
 * does not handle goes on to its next responder, if it has one.
 */
#include "screensaver/wf/tests/probe_element.h"

#include "screensaver/ph/autorelease_pool.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/run_loop/input_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Stands in for the application's own responder: notes mouse moves and
// handles every key, as the application does.
class RootResponder : public wf::Responder {
public:
    explicit RootResponder(Journal& journal) : journal_(journal) {}
    bool mouseMoved(const wf::InputEvent&) override { return note("mouseMoved"); }
    bool leftMouseDown(const wf::InputEvent&) override { return note("leftMouseDown"); }
    bool scrollWheel(const wf::InputEvent&) override { return note("scrollWheel"); }
    bool keyDown(const wf::InputEvent&) override { note("keyDown"); return true; }
    bool keyUp(const wf::InputEvent&) override { note("keyUp"); return true; }

private:
    // Answers false, so the mouse handlers report the event as not handled; keyDown and keyUp drop
    // this answer and return true.
    bool note(const char* handler)
    {
        journal_.push_back(std::string(handler) + " root");
        return false;
    }
    Journal& journal_;
};

class InputRouting : public ::testing::Test {
protected:
    // The caller gets the creator's reference and the tree holds another, so a test can let go of
    // its own and leave the element to the tree.
    ph::Pointer<ProbeElement> add(const std::string& name, ProbeElement::Rect rect)
    {
        ph::Pointer<ProbeElement> element(new ProbeElement(journal, name), ph::adopt);
        element->hitRect = rect;
        root->addChild(element.get());
        return element;
    }

    void route(const wf::InputEvent& event) { router.route(event); }
    void route(int32_t type, float x = 0, float y = 0, int32_t key = 0)
    {
        wf::InputEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.key = key;
        router.route(event);
    }

    // The order of these members matters: add() uses journal and root while a and b are being
    // initialized, and the journal must be destroyed last because dying probes write to it.
    Journal journal;
    ph::Pointer<wf::CompositeObject> root{new wf::CompositeObject, ph::adopt};
    RootResponder rootResponder{journal};
    wf::InputRouter router{*root, rootResponder};
    ph::Pointer<ProbeElement> a = add("a", {0, 0, 10, 10});
    ph::Pointer<ProbeElement> b = add("b", {20, 0, 30, 10});
};

TEST_F(InputRouting, CrossingElementsReportsExitAndEnterOnly)
{
    route(wf::InputEvent::kMouseMoved, 5, 5);
    route(wf::InputEvent::kMouseMoved, 25, 5);
    // x = 5 lies in a and x = 25 in b. A move that changes the hovered element sends no mouseMoved
    // to either of them.
    EXPECT_EQ(journal, (Journal{"mouseEntered a", "mouseExited a", "mouseEntered b"}));
    EXPECT_EQ(router.hoveredElement(), b.get());
    EXPECT_EQ(router.mousePosition(), (wf::Point{25, 5}));
}

TEST_F(InputRouting, MovingWithinAnElementStopsThereUnlessItHasANextResponder)
{
    // This first move only enters b; the journal is cleared so that the next one shows a move
    // inside it.
    route(wf::InputEvent::kMouseMoved, 25, 5);
    journal.clear();
    route(wf::InputEvent::kMouseMoved, 26, 5);
    EXPECT_EQ(journal, (Journal{"mouseMoved b"}));

    // b answers false by default, so with a next responder set the same move now travels one step
    // further.
    b->setNextResponder(&rootResponder);
    journal.clear();
    route(wf::InputEvent::kMouseMoved, 27, 5);
    EXPECT_EQ(journal, (Journal{"mouseMoved b", "mouseMoved root"}));

    // A true answer ends the walk, although the next responder is still set.
    b->handles = true;
    journal.clear();
    route(wf::InputEvent::kMouseMoved, 28, 5);
    EXPECT_EQ(journal, (Journal{"mouseMoved b"}));
}

TEST_F(InputRouting, MovingOverNothingReachesTheRoot)
{
    route(wf::InputEvent::kMouseMoved, 50, 50);
    EXPECT_EQ(journal, (Journal{"mouseMoved root"}));

    route(wf::InputEvent::kMouseMoved, 5, 5);
    route(wf::InputEvent::kMouseMoved, 50, 50);
    // The first entry comes from the opening move. The later move from a into empty space sends
    // just the exit, with no mouseMoved to the root.
    EXPECT_EQ(journal, (Journal{"mouseMoved root", "mouseEntered a", "mouseExited a"}));
    EXPECT_EQ(router.hoveredElement(), nullptr);
}

TEST_F(InputRouting, ButtonsAndWheelGoToTheHoveredElementOrElseTheRoot)
{
    // No move has been routed yet, so nothing is hovered and both events fall through to the root.
    route(wf::InputEvent::kLeftMouseDown);
    route(wf::InputEvent::kScrollWheel);
    EXPECT_EQ(journal, (Journal{"leftMouseDown root", "scrollWheel root"}));

    route(wf::InputEvent::kMouseMoved, 5, 5);
    journal.clear();
    const int32_t types[] = {wf::InputEvent::kLeftMouseDown, wf::InputEvent::kLeftMouseUp,
                             wf::InputEvent::kRightMouseDown, wf::InputEvent::kRightMouseUp,
                             wf::InputEvent::kScrollWheel};
    for (int32_t type : types)
        route(type, 50, 50); // the hovered element, not the position, decides
    EXPECT_EQ(journal, (Journal{"leftMouseDown a", "leftMouseUp a", "rightMouseDown a", "rightMouseUp a",
                                "scrollWheel a"}));
}

TEST_F(InputRouting, MiddleButtonAndUnknownEventsCallNoHandler)
{
    route(wf::InputEvent::kMouseMoved, 5, 5);
    journal.clear();
    // A press with key 4 maps to no event type, and 42 is not a known type. With a hovered, a
    // wrong dispatch of either would show in the journal.
    wf::EngineInputRecord middle;
    middle.type = wf::EngineInputRecord::kButtonDown;
    middle.key = 4;
    route(wf::InputEvent(middle, 1, 1));
    route(42);
    EXPECT_TRUE(journal.empty());
}

TEST_F(InputRouting, KeysGoToTheFirstResponderAndOnToTheRoot)
{
    route(wf::InputEvent::kKeyDown, 0, 0, 65);
    EXPECT_EQ(journal, (Journal{"keyDown root"}));

    ph::Pointer<ProbeElement> console(new ProbeElement(journal, "console"), ph::adopt);
    // The console has to be linked to the root by hand; being first responder alone gives it no
    // next responder.
    console->setNextResponder(&rootResponder);
    router.setFirstResponder(console.get());
    journal.clear();
    route(wf::InputEvent::kKeyDown, 0, 0, 65);
    route(wf::InputEvent::kKeyUp, 0, 0, 65);
    EXPECT_EQ(journal, (Journal{"keyDown console", "keyDown root", "keyUp console", "keyUp root"}));

    // A handled key stops at the console, so the root no longer hears of it.
    console->handles = true;
    journal.clear();
    route(wf::InputEvent::kKeyDown, 0, 0, 65);
    EXPECT_EQ(journal, (Journal{"keyDown console"}));
}

TEST_F(InputRouting, AnElementDroppedByItsOwnHandlerLivesUntilTheEventIsRouted)
{
    route(wf::InputEvent::kMouseMoved, 5, 5);
    // The handler takes a out of the tree while a is still running it, and the probe reads its own
    // members after the hook returns. Something other than the tree must hold a until then.
    a->onHandler = [](ProbeElement& self) { self.parent()->removeChild(&self); };
    a.reset(); // the tree and the router hold it now
    journal.clear();

    route(wf::InputEvent::kMouseMoved, 50, 50);

    // "gone a" after "mouseExited a" shows that the element outlived its handler and was let go by
    // the end of the route.
    EXPECT_EQ(journal, (Journal{"mouseExited a", "gone a"}));
    EXPECT_EQ(router.hoveredElement(), nullptr);
}

TEST_F(InputRouting, ALoopedChainEnds)
{
    route(wf::InputEvent::kMouseMoved, 5, 5);
    // a and b name each other and both answer false, so following the links blindly would never
    // end. Each is asked once.
    a->setNextResponder(b.get());
    b->setNextResponder(a.get());
    journal.clear();
    route(wf::InputEvent::kLeftMouseDown);
    EXPECT_EQ(journal, (Journal{"leftMouseDown a", "leftMouseDown b"}));
}

} // namespace
