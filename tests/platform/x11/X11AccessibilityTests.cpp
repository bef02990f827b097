// The accessibility interface over a real window manager: discovery, attributes, writes, the element
// under a point, and the notifications an observer receives.

#include "X11TestSession.hpp"

#include "platform/AXNames.hpp"
#include "platform/x11/X11Platform.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <unistd.h>

namespace quillmar {
namespace {

using namespace x11test;

// The client's windows carry this process's id, so the test process is itself the application
// under test and needs no second program.
class X11AccessibilityTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // A fatal assertion in the base class returns only from the base's own function. Without
        // this check the next line could use a platform that was never opened.
        if (HasFatalFailure())
            return;
        ax = &platform->accessibility();
        app = ax->application(getpid());
    }

    // A failed read counts as a test failure even when a polling predicate makes it; the empty
    // list only lets the test go on.
    std::vector<AXElement> windows() {
        AXValue value;
        EXPECT_EQ(ax->copyAttributeValue(app, AXName::windows, value), AXError::success);
        return valueAs<std::vector<AXElement>>(value).value_or(std::vector<AXElement>{});
    }

    // An error and a value of another type both give nullopt, so comparing the result with an
    // expected value fails in either case.
    template <typename T>
    std::optional<T> attribute(AXElement element, std::string_view name) {
        AXValue value;
        if (ax->copyAttributeValue(element, name, value) != AXError::success)
            return std::nullopt;
        return valueAs<T>(value);
    }

    // Position and size come from two separate reads, so a window in motion can give a mixed
    // rectangle. Callers therefore poll or settle before they compare. If either is missing, the
    // result is the null rectangle.
    Rect frame(AXElement element) {
        auto p = attribute<Point>(element, AXName::position);
        auto s = attribute<Size>(element, AXName::size);
        return p && s ? Rect(*p, *s) : Rect::null();
    }

    // Works through the platform's event connection until the predicate holds. The time limit
    // keeps a change that never comes from hanging the test.
    bool pumpEvents(const std::function<bool()>& predicate, int milliseconds = 2000) {
        return pump(platform->desktop().events(), predicate, milliseconds);
    }

    // Every change the server and the manager made before now has been read and notified.
    void settled() {
        // Requests can be under way on three connections: the test's own, the client's and the one
        // the platform writes on.
        settle(platform->desktop().events(),
               {x.get(), &client.connection(), &platform->desktop().requests()});
    }

    Accessibility* ax = nullptr;
    AXElement app;
};

TEST_F(X11AccessibilityTest, DiscoversAnApplicationsWindowsFrontToBackWithTheirAttributes) {
    xcb_window_t back = client.create(window("Back", 100, 100, 400, 300));
    xcb_window_t front = client.create(window("Front", 300, 200, 500, 350));
    ASSERT_NE(front, XCB_NONE);
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 2; })) << "only this test's windows";

    auto list = windows();
    EXPECT_EQ(attribute<std::string>(list[0], AXName::title), "Front");
    EXPECT_EQ(attribute<std::string>(list[1], AXName::title), "Back");
    EXPECT_EQ(windows(), list) << "the same windows are the same elements";
    for (AXElement w : list) {
        EXPECT_EQ(attribute<std::string>(w, AXName::role), std::string(AXName::windowRole));
        EXPECT_EQ(attribute<std::string>(w, AXName::subrole), std::string(AXName::standardWindow));
        EXPECT_EQ(attribute<bool>(w, AXName::minimized), false);
        EXPECT_EQ(attribute<bool>(w, AXName::fullScreen), false);
        EXPECT_EQ(attribute<AXElement>(w, AXName::parent), app);
        std::int32_t pid = 0;
        EXPECT_EQ(ax->pid(w, pid), AXError::success);
        EXPECT_EQ(pid, getpid());
    }
    // Read over the test's own connection, so the platform's answer is compared with the server's
    // and not with itself.
    auto info = readWindow(*x, front, X11Fields::geometry);
    EXPECT_EQ(frame(list[0]), info->frame()) << "the outer frame, primary monitor at the origin";
    (void)back;
}

TEST_F(X11AccessibilityTest, WritesPositionAndSizeAndReportsWhatCannotBeSet) {
    WindowOptions fixed = window("Fixed Size");
    fixed.minimumSize = fixed.maximumSize = std::pair{400, 300};
    xcb_window_t fixedWindow = client.create(fixed);
    xcb_window_t plainWindow = client.create(window("Plain"));
    ASSERT_NE(plainWindow, XCB_NONE);
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 2; }));
    AXElement plain = platform->desktop().windowElement(plainWindow);
    AXElement fixedElement = platform->desktop().windowElement(fixedWindow);

    bool settable = false;
    EXPECT_EQ(ax->isAttributeSettable(plain, AXName::position, settable), AXError::success);
    EXPECT_TRUE(settable);
    EXPECT_EQ(ax->isAttributeSettable(plain, AXName::size, settable), AXError::success);
    EXPECT_TRUE(settable);
    // The variable still holds true from the call before, so the false expected next can only have
    // been written by this call.
    EXPECT_EQ(ax->isAttributeSettable(fixedElement, AXName::size, settable), AXError::success);
    EXPECT_FALSE(settable) << "equal minimum and maximum sizes";
    EXPECT_EQ(ax->isAttributeSettable(plain, AXName::main, settable), AXError::success);
    EXPECT_FALSE(settable);

    EXPECT_EQ(ax->setAttributeValue(plain, AXName::position, Point{40, 60}), AXError::success);
    EXPECT_EQ(ax->setAttributeValue(plain, AXName::size, Size{700, 500}), AXError::success);
    // Success from the two writes does not mean that the manager has applied them, so the result
    // is polled for.
    EXPECT_TRUE(waitUntil([&] { return frame(plain) == Rect(40, 60, 700, 500); }))
        << "got " << frame(plain).origin.x;
    // The attribute is writable, but a position has to be a Point; the type of the value alone
    // gets it refused.
    EXPECT_EQ(ax->setAttributeValue(plain, AXName::position, std::string("nonsense")),
              AXError::illegalArgument);

    client.setState(plainWindow, true, "_NET_WM_STATE_FULLSCREEN");
    ASSERT_TRUE(waitUntil([&] { return attribute<bool>(plain, AXName::fullScreen) == true; }));
    if (windowManager() == "openbox") {
        // The manager publishes the state before the actions it allows in it.
        EXPECT_TRUE(waitUntil([&] {
            return ax->isAttributeSettable(plain, AXName::position, settable) == AXError::success &&
                   !settable;
        }));
    } else {
        // The others keep allowing a full-screen window to move.
        settled();
        // The variable was last false, so the true expected below comes from this call. Settling
        // first gives a late change of the allowed actions time to show.
        EXPECT_EQ(ax->isAttributeSettable(plain, AXName::position, settable), AXError::success);
        EXPECT_TRUE(settable);
    }
}

TEST_F(X11AccessibilityTest, SizeConstraintsAreTheHintsGrownToTheOuterFrame) {
    WindowOptions bounded = window("Bounded");
    bounded.minimumSize = std::pair{200, 150};
    bounded.maximumSize = std::pair{800, 600};
    xcb_window_t boundedWindow = client.create(bounded);
    xcb_window_t plainWindow = client.create(window("Unbounded"));
    ASSERT_NE(plainWindow, XCB_NONE);
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 2; }));
    FrameExtents extents;
    // Borders are added some time after the window is created. With extents still zero, the sums
    // below would expect the bare hints.
    ASSERT_TRUE(waitUntil([&] {
        const auto info = readWindow(*x, boundedWindow, X11Fields::geometry);
        extents = info ? info->extents : FrameExtents{};
        return extents != FrameExtents{};
    })) << "the manager frames it";
    const double wide = extents.left + extents.right, high = extents.top + extents.bottom;

    AXSizeConstraints constraints;
    EXPECT_EQ(ax->sizeConstraints(platform->desktop().windowElement(boundedWindow), constraints),
              AXError::success);
    // With borders of 1 left and right, 20 above and 5 below, wide is 2 and high is 25: the
    // minimum 200 by 150 becomes 202 by 175, and the maximum 800 by 600 becomes 802 by 625.
    EXPECT_EQ(constraints,
              (AXSizeConstraints{Size{200 + wide, 150 + high}, Size{800 + wide, 600 + high}, {}}));
    // Two different refusals: a window without size hints has no value to give, while an
    // application element does not support the question at all.
    EXPECT_EQ(ax->sizeConstraints(platform->desktop().windowElement(plainWindow), constraints),
              AXError::noValue);
    EXPECT_EQ(ax->sizeConstraints(app, constraints), AXError::attributeUnsupported);
}

// Without a loop only the reads of passes see the window: once one showed our resize applied, a move
// after another client gave the window its old size back keeps that size.
TEST_F(X11AccessibilityTest, AMoveKeepsTheSizeAnotherClientGaveBackAfterOurResize) {
    xcb_window_t w = client.create(window("Given Back", 100, 100, 400, 300));
    ASSERT_NE(w, XCB_NONE);
    AXElement element = platform->desktop().windowElement(w);
    const Size before = frame(element).size;
    // Derived from the measured frame, so the two sizes differ by 300 and 200 whatever borders the
    // manager adds.
    const Size ours{before.width + 300, before.height + 200};
    ASSERT_EQ(ax->setAttributeValue(element, AXName::size, ours), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return frame(element).size == ours; }));
    // Goes out on the client's connection, so the platform has not written this size and can learn
    // of it only from the server. The nullopt leaves the position as it is.
    placeFrame(client.connection(), w, std::nullopt, before);
    ASSERT_TRUE(waitUntil([&] { return frame(element).size == before; }));

    ASSERT_EQ(ax->setAttributeValue(element, AXName::position, Point{300, 200}), AXError::success);
    EXPECT_TRUE(waitUntil([&] { return frame(element).origin == Point{300, 200}; }));
    // The origin can be right while a wrong size is still on its way. Settling before the last
    // comparison lets such a late resize show.
    settled();
    EXPECT_EQ(frame(element), Rect(Point{300, 200}, before));
}

TEST_F(X11AccessibilityTest, AClosedWindowsElementAnswersInvalidAndIsNeverReused) {
    xcb_window_t w = client.create(window("Short-lived"));
    ASSERT_NE(w, XCB_NONE);
    AXElement element = platform->desktop().windowElement(w);
    client.destroy(w);
    // Destruction reaches the platform with a delay; once the window has left the list, the
    // element is expected to be dead.
    ASSERT_TRUE(waitUntil([&] { return windows().empty(); }));

    AXValue value;
    // Reads, actions and writes must all give the same answer, so that a caller can tell a closed
    // window from a request that merely failed.
    EXPECT_EQ(ax->copyAttributeValue(element, AXName::title, value), AXError::invalidUIElement);
    EXPECT_EQ(ax->copyAttributeValue(element, AXName::position, value), AXError::invalidUIElement);
    EXPECT_EQ(ax->performAction(element, AXName::raise), AXError::invalidUIElement);
    EXPECT_EQ(ax->setAttributeValue(element, AXName::size, Size{10, 10}), AXError::invalidUIElement);

    xcb_window_t next = client.create(window("Next"));
    ASSERT_NE(next, XCB_NONE);
    // If the new window got the old handle, a caller still holding that one would act on the wrong
    // window.
    EXPECT_NE(platform->desktop().windowElement(next), element);
}

TEST_F(X11AccessibilityTest, FocusRaiseAndTheElementUnderAPoint) {
    // Leaving borders aside, this window covers 100 to 500 across and 100 to 400 down, the other
    // 300 to 700 and 200 to 500. The point (350, 250) lies in both, (150, 150) only in this one,
    // and (1900, 1000) in neither.
    xcb_window_t a = client.create(window("Under", 100, 100, 400, 300));
    xcb_window_t b = client.create(window("Over", 300, 200, 400, 300));
    ASSERT_NE(b, XCB_NONE);
    AXElement under = platform->desktop().windowElement(a);
    AXElement over = platform->desktop().windowElement(b);

    // Focus is asked for by writing the application's focused window, not by an action on the
    // window itself.
    EXPECT_EQ(ax->setAttributeValue(app, AXName::focusedWindow, under), AXError::success);
    // The manager passes through no active window at all on its way; reads may see that moment.
    ASSERT_TRUE(waitUntil([&] { return attribute<bool>(under, AXName::main) == true; }));
    EXPECT_TRUE(waitUntil([&] { return attribute<AXElement>(app, AXName::focusedWindow) == under; }));
    EXPECT_TRUE(waitUntil([&] { return attribute<bool>(app, AXName::frontmost) == true; }));
    EXPECT_EQ(ax->setAttributeValue(app, AXName::focusedWindow, over), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return attribute<bool>(over, AXName::main) == true; }));

    AXElement hit;
    // Activation raises too, a moment after the active window changed.
    EXPECT_TRUE(waitUntil([&] {
        return ax->elementAtPosition(ax->systemWide(), 350, 250, hit) == AXError::success && hit == over;
    })) << "where both overlap, the upper one";
    EXPECT_EQ(ax->elementAtPosition(ax->systemWide(), 150, 150, hit), AXError::success);
    EXPECT_EQ(hit, under);
    EXPECT_EQ(ax->elementAtPosition(ax->systemWide(), 1900, 1000, hit), AXError::noValue) << "bare desktop";

    EXPECT_EQ(ax->performAction(under, AXName::raise), AXError::success);
    if (managerRaisesWithoutFocus()) {
        ASSERT_TRUE(waitUntil([&] {
            AXElement top;
            // The result can be ignored: after a failure the element is still the default one,
            // which does not equal the expected window, so the polling goes on.
            ax->elementAtPosition(ax->systemWide(), 350, 250, top);
            return top == under;
        }));
    } else {
        // There is no change to wait for in this branch, so everything under way has to be
        // finished before an unchanged order proves anything.
        settled();
        EXPECT_EQ(ax->elementAtPosition(ax->systemWide(), 350, 250, hit), AXError::success);
        EXPECT_EQ(hit, over) << "the manager ignores a raise that does not focus";
    }
    EXPECT_EQ(attribute<AXElement>(app, AXName::focusedWindow), over) << "raising does not focus";
    EXPECT_EQ(ax->performAction(under, "AXPress"), AXError::actionUnsupported);
}

TEST_F(X11AccessibilityTest, ObserverDeliversOnlyRegisteredChangesWhileAttached) {
    // Declared before the observer, whose callback refers to it, so it is destroyed after the
    // observer.
    std::vector<std::pair<AXElement, std::string>> received;
    // Starts as a failure, so that success can only come from createObserver.
    AXError error = AXError::failure;
    auto observer = ax->createObserver(
        getpid(), [&](AXElement e, std::string_view name) { received.emplace_back(e, std::string(name)); },
        error);
    ASSERT_EQ(error, AXError::success);
    ASSERT_TRUE(observer);
    EXPECT_EQ(observer->addNotification(app, AXName::windowCreated), AXError::success);
    EXPECT_EQ(observer->addNotification(app, "AXNoSuchThing"), AXError::notificationUnsupported);
    observer->attach();

    xcb_window_t w = client.create(window("Observed", 100, 100, 400, 300));
    ASSERT_TRUE(pumpEvents([&] { return !received.empty(); }));
    // Exactly one: an element that is not the application or a second report of the same window
    // would show here.
    ASSERT_EQ(received.size(), 1u);
    const AXElement element = received[0].first;
    EXPECT_EQ(received[0].second, AXName::windowCreated);
    EXPECT_EQ(element, platform->desktop().windowElement(w)) << "the element discovery hands out";
    // These are registered on the window's element, while creation and focus changes are
    // registered on the application.
    for (auto name : {AXName::moved, AXName::resized, AXName::titleChanged, AXName::elementDestroyed,
                      AXName::windowMiniaturized, AXName::windowDeminiaturized})
        EXPECT_EQ(observer->addNotification(element, name), AXError::success);
    EXPECT_EQ(observer->addNotification(app, AXName::focusedWindowChanged), AXError::success);
    // Opening the window may still cause late notifications. They are drained and dropped here, so
    // that the first step below counts only its own.
    settled();
    received.clear();

    // Waits for as many notifications as expected, then settles so that surplus ones arrive too.
    // With no names it only settles and expects silence. Duplicates stay in the sorted lists, so a
    // move reported twice does not pass for one. The list is cleared at the end, so each step
    // starts empty.
    auto expectOnly = [&](std::vector<std::string_view> names, const char* step) {
        if (!names.empty())
            pumpEvents([&] { return received.size() >= names.size(); });
        settled();
        // Compared as sets: a close and the focus falling back to another window may come in either
        // order.
        std::vector<std::string> got, expected(names.begin(), names.end());
        for (auto& [e, name] : received)
            got.push_back(name);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << step;
        received.clear();
    };
    ax->setAttributeValue(element, AXName::position, Point{200, 150});
    expectOnly({AXName::moved}, "move");
    // The same position as before: the write is accepted, but nothing moves and so nothing may be
    // reported.
    ax->setAttributeValue(element, AXName::position, Point{200, 150});
    expectOnly({}, "a placement already at target");
    client.retitle(w, "Retitled");
    expectOnly({AXName::titleChanged}, "retitle");
    ax->setAttributeValue(element, AXName::minimized, true);
    expectOnly({AXName::windowMiniaturized}, "minimize");
    ax->setAttributeValue(element, AXName::minimized, false);
    expectOnly({AXName::windowDeminiaturized}, "unminimize");
    // Focus moves only between windows: to another one and back.
    xcb_window_t other = client.create(window("Other"));
    ax->setAttributeValue(app, AXName::focusedWindow, platform->desktop().windowElement(other));
    // Opening and focusing the other window are only preparation, so whatever they report is
    // thrown away before the focus change under test.
    pumpEvents([&] { return !received.empty(); });
    settled();
    received.clear();
    ax->setAttributeValue(app, AXName::focusedWindow, element);
    expectOnly({AXName::focusedWindowChanged}, "focus");

    // Only this one registration ends; the element's others stay, as its destruction is still
    // reported below.
    EXPECT_EQ(observer->removeNotification(element, AXName::moved), AXError::success);
    ax->setAttributeValue(element, AXName::position, Point{250, 150});
    expectOnly({}, "no longer registered");

    observer->detach();
    client.retitle(w, "Unheard");
    expectOnly({}, "detached");
    // Registrations survive the detachment, so none are added again. The title change made
    // meanwhile is not delivered late, or the next step would find it.
    observer->attach();

    client.destroy(w);
    expectOnly({AXName::elementDestroyed, AXName::focusedWindowChanged},
               "close: focus falls back to the other");
    // Destroyed while attached and still registered for new windows, so the window created next
    // would be reported if anything of the observer remained.
    observer.reset();
    client.create(window("After"));
    settled();
    EXPECT_TRUE(received.empty()) << "a destroyed observer hears nothing";
}

TEST_F(X11AccessibilityTest, NoWindowManagerMeansNoWindowsAndOneLogLine) {
    xcb_window_t w = client.create(window("Managed"));
    ASSERT_NE(w, XCB_NONE);
    // Point the root's manager check at a window that does not name itself, as after a manager exited.
    X11Connection& c = client.connection();
    auto& e = c.ewmh();
    auto* reply = xcb_get_property_reply(
        c.xcb(), xcb_get_property(c.xcb(), 0, c.root(), e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    ASSERT_TRUE(reply);
    // Copied out before the reply is freed, as the value lies inside the reply's memory. It is
    // needed at the end to put the manager back.
    const xcb_window_t original = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    // A real window of this connection, so the check has to fail on what the window says of
    // itself, not because it is missing.
    const xcb_window_t stale = c.ownWindow();
    xcb_change_property(c.xcb(), XCB_PROP_MODE_REPLACE, c.root(), e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW,
                        32, 1, &stale);
    // A round trip on that connection: the change is in force before the platform's next read.
    std::free(xcb_get_input_focus_reply(c.xcb(), xcb_get_input_focus(c.xcb()), nullptr));

    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(windows().empty());
    auto list = platform->windowList().copyWindowInfo(WindowListOption::all);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    // Three reads found no manager, two of the windows and one of the window list, yet the
    // condition is logged once.
    EXPECT_EQ(log.lines.size(), 1u);

    xcb_change_property(c.xcb(), XCB_PROP_MODE_REPLACE, c.root(), e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW,
                        32, 1, &original);
    // No reply is awaited here, so without a flush the request could stay in xcb's buffer and the
    // wait below would run out.
    c.flush();
    EXPECT_TRUE(waitUntil([&] { return windows().size() == 1; }));
}

} // namespace
} // namespace quillmar
