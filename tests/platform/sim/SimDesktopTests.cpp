/*
 * Exercises SimDesktop through the accessibility calls a client makes, while the test plays the
 * user and scripts faults such as delays, refusals and timeouts. Delayed effects and notifications
 * go through a VirtualLoop, so they show only once a test runs the loop, and no real time is spent
 * waiting. The time an application takes to answer is added to a separate charged time instead,
 * which grows without the loop being run. The desktop also keeps a record of calls, which some
 * tests read back.
 */
#include "platform/AXNames.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

struct SimDesktopTest : ::testing::Test {
    // Declared before the desktop, which is built on it and must be destroyed first.
    VirtualLoop loop;
    SimDesktop desktop{loop};

    // Reads the frame as a client would, in two calls. Both values are dereferenced, so the window
    // must be open and the desktop trusted. Each use makes exactly one size read, which the
    // zero-size test counts on.
    Rect frame(AXElement window) {
        AXValue position;
        AXValue size;
        desktop.copyAttributeValue(window, AXName::position, position);
        desktop.copyAttributeValue(window, AXName::size, size);
        return Rect(*valueAs<Point>(position), *valueAs<Size>(size));
    }
};

TEST_F(SimDesktopTest, SizeWritesFollowTheWindowsConstraints) {
    struct Case {
        const char* name;
        SimWindow window;
        Size written;
        Size expected;
    };
    // Width and height are limited separately: a minimum of 700 by 100 turns 500 by 400 into 700
    // by 400. Steps count up from the minimum, not from zero: 100 + 57 * 7 = 499 and 100 + 23 * 13
    // = 399, where counting from zero would give 497 and 390.
    const std::vector<Case> cases{
        {"free", SimWindow{}, {500, 400}, {500, 400}},
        {"minimum", SimWindow{.minimumSize = Size{700, 100}}, {500, 400}, {700, 400}},
        {"maximum", SimWindow{.maximumSize = Size{1000, 300}}, {500, 400}, {500, 300}},
        {"steps above the minimum",
         SimWindow{.minimumSize = Size{100, 100}, .sizeStep = {7, 13}},
         {500, 400},
         {499, 399}},
        {"refused",
         SimWindow{.frame = Rect(0, 0, 800, 600), .refusedSize = Size{500, 400}},
         {500, 400},
         {800, 600}},
    };
    for (const Case& test : cases) {
        // A window can be opened for a pid that was never added as an application.
        const AXElement window = desktop.openWindow(1, test.window);
        // Success is answered even when the size is limited or refused, so a client learns the
        // real size only by reading it back.
        EXPECT_EQ(desktop.setAttributeValue(window, AXName::size, test.written), AXError::success)
            << test.name;
        EXPECT_EQ(frame(window).size, test.expected) << test.name;
    }
}

TEST_F(SimDesktopTest, LateWritesAndSnapBackPlayOutInVirtualTime) {
    const AXElement late =
        desktop.openWindow(1, SimWindow{.frame = Rect(0, 0, 800, 600), .applyDelay = 100ms});
    const AXElement stubborn =
        desktop.openWindow(1, SimWindow{.frame = Rect(0, 0, 800, 600), .snapBack = 50ms});

    // The late window keeps its old origin until the delay is over; the stubborn one moves at once
    // and is put back later.
    desktop.setAttributeValue(late, AXName::position, Point{10, 20});
    desktop.setAttributeValue(stubborn, AXName::position, Point{30, 40});
    EXPECT_EQ(frame(late).origin, (Point{0, 0}));
    EXPECT_EQ(frame(stubborn).origin, (Point{30, 40}));

    // 60 ms is past the snap back at 50 ms but short of the delay of 100 ms. The next 50 ms bring
    // the clock to 110 ms, past both.
    loop.runFor(60ms);
    EXPECT_EQ(frame(late).origin, (Point{0, 0}));
    EXPECT_EQ(frame(stubborn).origin, (Point{0, 0}));

    loop.runFor(50ms);
    EXPECT_EQ(frame(late).origin, (Point{10, 20}));
}

TEST_F(SimDesktopTest, ZeroSizeReadsWearOff) {
    const AXElement window =
        desktop.openWindow(1, SimWindow{.frame = Rect(0, 0, 800, 600), .zeroSizeReads = 2});
    // Two zero reads are scripted and each frame call uses up one, so the third call is the first
    // to see the real size.
    EXPECT_EQ(frame(window).size, (Size{0, 0}));
    EXPECT_EQ(frame(window).size, (Size{0, 0}));
    EXPECT_EQ(frame(window).size, (Size{800, 600}));
}

TEST_F(SimDesktopTest, AnUnresponsiveApplicationTimesOutOnlyBelowItsLatency) {
    desktop.addApplication(SimApplication{.pid = 7, .latency = 1s});
    const AXElement app = desktop.application(7);
    AXValue value;

    // The default timeout outlasts the application: the call answers, late.
    EXPECT_EQ(desktop.copyAttributeValue(app, AXName::windows, value), AXError::success);
    // The application's whole latency is charged, since the call waited for the answer.
    EXPECT_EQ(desktop.chargedTime(), 1s);

    // Set on the system-wide element, the timeout also holds for the call to application 7 below.
    desktop.setMessagingTimeout(desktop.systemWide(), 0.25f);
    EXPECT_EQ(desktop.copyAttributeValue(app, AXName::windows, value), AXError::cannotComplete);
    // The call gives up after its 250 ms and is charged for just that: 1000 + 250 = 1250 ms. The
    // record below carries the time after this wait.
    EXPECT_EQ(desktop.chargedTime(), 1250ms);
    EXPECT_EQ(desktop.calls().back().time, 1250ms);
}

TEST_F(SimDesktopTest, ObserversDeliverOnlyWhileAttachedAndAlive) {
    const AXElement window = desktop.openWindow(3, SimWindow{});
    // Declared before the observer, whose handler writes into it, so that it outlives the
    // observer.
    std::vector<std::string> received;
    AXError error = AXError::success;
    auto observer = desktop.createObserver(
        3, [&received](AXElement, std::string_view name) { received.emplace_back(name); }, error);
    ASSERT_TRUE(observer);
    observer->addNotification(window, AXName::moved);
    observer->addNotification(window, AXName::titleChanged);

    desktop.userMove(window, {5, 5}); // not attached yet
    // Running the loop dry before attaching shows that the early move is lost, not kept for later.
    loop.runUntilIdle();
    EXPECT_TRUE(received.empty());

    observer->attach();
    desktop.userMove(window, {6, 6});
    desktop.userRetitle(window, "New");
    desktop.userMinimize(window, true); // not registered
    loop.runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string>{"AXMoved", "AXTitleChanged"}));

    // Already queued deliveries are dropped once the observer is detached or gone.
    desktop.userMove(window, {7, 7});
    observer->detach();
    // The move to 7, 7 was made while attached, this one while detached. The observer is then
    // attached again and destroyed before the loop runs, so neither may arrive and the count stays
    // at the two from before.
    desktop.userMove(window, {8, 8});
    observer->attach();
    observer.reset();
    loop.runUntilIdle();
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(SimDesktopTest, ObserverFailuresAndUnsupportedNotifications) {
    desktop.addApplication(SimApplication{.pid = 4, .observerCreationFails = true});
    desktop.addApplication(SimApplication{.pid = 5, .unsupportedNotifications = {"AXMoved"}});
    // Starts as success, so the failure checked below must have been written by createObserver.
    AXError error = AXError::success;
    EXPECT_FALSE(desktop.createObserver(
        4, [](AXElement, std::string_view) {}, error));
    EXPECT_EQ(error, AXError::failure);

    auto observer = desktop.createObserver(
        5, [](AXElement, std::string_view) {}, error);
    const AXElement window = desktop.openWindow(5, SimWindow{});
    EXPECT_EQ(observer->addNotification(window, AXName::moved), AXError::notificationUnsupported);
    EXPECT_EQ(observer->addNotification(window, AXName::resized), AXError::success);
    EXPECT_EQ(observer->addNotification(window, AXName::resized), AXError::notificationAlreadyRegistered);
    // The refused registration for moves left nothing behind, so there is nothing to remove.
    EXPECT_EQ(observer->removeNotification(window, AXName::moved), AXError::notificationNotRegistered);
}

TEST_F(SimDesktopTest, ElementAtPositionFindsTheFrontmostDeepestElement) {
    // Points that hit no window belong to this process.
    desktop.setDesktopOwner(99);
    const AXElement back = desktop.openWindow(1, SimWindow{.frame = Rect(0, 0, 400, 400)});
    // Opened later, so it lies in front of the first window where the two overlap, at x from 200
    // to 400.
    const AXElement front = desktop.openWindow(2, SimWindow{.frame = Rect(200, 0, 400, 400)});
    const AXElement group =
        desktop.addChild(front, SimChild{.role = "AXGroup", .frame = Rect(200, 0, 100, 100)});
    // Child frames are in desktop coordinates, not relative to the parent: this button covers x
    // 210 to 230 and y 10 to 30, inside the group.
    const AXElement button = desktop.addChild(group, SimChild{.frame = Rect(210, 10, 20, 20)});
    desktop.openWindow(3, SimWindow{.frame = Rect(0, 0, 1000, 1000), .minimized = true});

    auto at = [this](float x, float y) {
        AXElement element;
        desktop.elementAtPosition(desktop.systemWide(), x, y, element);
        std::int32_t pid = 0;
        desktop.pid(element, pid);
        return std::pair(element, pid);
    };
    // 100, 100 lies in the back window only, and 250, 300 in both windows but outside the group,
    // which ends at y 100. 250, 50 is in the group beside the button, and 215, 15 in the button
    // itself.
    EXPECT_EQ(at(100, 100).first, back);
    EXPECT_EQ(at(250, 300).first, front);
    EXPECT_EQ(at(250, 50).first, group);
    EXPECT_EQ(at(215, 15).first, button);
    EXPECT_EQ(at(900, 900).second, 99); // the desktop, not the minimized window

    // Windows of another workspace are neither under the pointer nor in their application's list.
    desktop.window(front).space = 2;
    EXPECT_EQ(at(250, 300).first, back);
    AXValue listed;
    desktop.copyAttributeValue(desktop.application(2), AXName::windows, listed);
    EXPECT_TRUE(valueAs<std::vector<AXElement>>(listed)->empty());
    // The front window must be back in place before the raise, or the back window would be found
    // at 250, 300 even if raising did nothing.
    desktop.window(front).space = 1;

    desktop.performAction(back, AXName::raise);
    EXPECT_EQ(at(250, 300).first, back);
}

TEST_F(SimDesktopTest, WithoutTrustEveryCallIsRefusedAndRecorded) {
    const AXElement window = desktop.openWindow(1, SimWindow{});
    // Trust is withdrawn only after the window exists, so the refusals come from the missing trust
    // and not from a bad element.
    desktop.setTrusted(false);
    AXValue value;
    // Starts as true, so the check for false below shows that the refused query still wrote its
    // answer.
    bool settable = true;
    AXError error = AXError::success;
    EXPECT_EQ(desktop.copyAttributeValue(window, AXName::position, value), AXError::apiDisabled);
    EXPECT_EQ(desktop.isAttributeSettable(window, AXName::position, settable), AXError::apiDisabled);
    EXPECT_EQ(desktop.setAttributeValue(window, AXName::position, Point{1, 1}), AXError::apiDisabled);
    EXPECT_EQ(desktop.performAction(window, AXName::raise), AXError::apiDisabled);
    EXPECT_FALSE(desktop.createObserver(
        1, [](AXElement, std::string_view) {}, error));
    EXPECT_FALSE(settable);
    // One record for each refused call: the read, the settable query, the write, the action and
    // the observer. Opening the window and changing the trust are not recorded.
    EXPECT_EQ(desktop.calls().size(), 5u);
    desktop.setTrusted(true);
    // The refused write to 1, 1 must not have been applied or kept for later.
    EXPECT_EQ(frame(window).origin, (Point{0, 0}));
}

TEST_F(SimDesktopTest, AWindowsChangeCountStandsUntilSomethingItAnswersChanges) {
    const AXElement window = desktop.openWindow(1, SimWindow{.title = "Notes"});
    // Belongs to the same application, so the case that retitles it shows that counts are kept per
    // window, not per application.
    const AXElement other = desktop.openWindow(1, SimWindow{});
    auto count = [this](AXElement element) {
        std::uint64_t value = 0;
        EXPECT_EQ(desktop.changeCount(element, value), AXError::success);
        return value;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in order on one window, so each change has to differ from the state left by
    // the case before: the move goes to 40, 40 and the later write to 10, 10. The change in place
    // goes through no setter and must be noticed all the same.
    const std::vector<Case> cases{
        {"nothing", [] {}, false},
        {"reads", [&] { frame(window); }, false},
        {"another window changed", [&] { desktop.userRetitle(other, "Other"); }, false},
        {"retitled", [&] { desktop.userRetitle(window, "Notes 2"); }, true},
        {"moved",
         [&] {
             desktop.userMove(window, {40, 40});
         },
         true},
        {"changed in place", [&] { desktop.window(window).resizable = false; }, true},
        {"made its application's main window", [&] { desktop.userFocus(window); }, true},
        {"a write",
         [&] {
             desktop.setAttributeValue(window, AXName::position, Point{10, 10});
         },
         true},
    };
    for (const Case& test : cases) {
        const std::uint64_t before = count(window);
        test.change();
        // Only equality means anything here; how far the count moves is left open.
        EXPECT_EQ(count(window) != before, test.moves) << test.name;
    }
    // Empties the record, so that the single query below is the only call in it.
    desktop.clearCalls();
    count(window);
    EXPECT_EQ(desktop.chargedTime(), Duration{}) << "the desktop answers, not the application";
    ASSERT_EQ(desktop.calls().size(), 1u);
    EXPECT_EQ(desktop.calls().front().kind, SimCallKind::changeQuery);

    std::uint64_t value = 0;
    // An application has no change count, and a closed window answers with an error, not its last
    // count.
    EXPECT_EQ(desktop.changeCount(desktop.application(1), value), AXError::attributeUnsupported);
    desktop.userClose(window);
    EXPECT_EQ(desktop.changeCount(window, value), AXError::invalidUIElement);
}

TEST_F(SimDesktopTest, ClosedWindowsAreGoneForGoodAndRaiseNotifications) {
    const AXElement window = desktop.openWindow(1, SimWindow{});
    std::vector<std::string> received;
    AXError error = AXError::success;
    auto observer = desktop.createObserver(
        1, [&received](AXElement, std::string_view name) { received.emplace_back(name); }, error);
    observer->addNotification(window, AXName::elementDestroyed);
    observer->addNotification(desktop.application(1), AXName::windowCreated);
    observer->attach();

    desktop.userClose(window);
    const AXElement next = desktop.openWindow(1, SimWindow{});
    // Registered for the termination further down, which must report the end of this window too.
    observer->addNotification(next, AXName::elementDestroyed);
    loop.runUntilIdle();

    AXValue value;
    EXPECT_EQ(desktop.copyAttributeValue(window, AXName::role, value), AXError::invalidUIElement);
    // A new window does not take over the closed one's element, so an old handle cannot reach it
    // by mistake.
    EXPECT_NE(next, window);
    EXPECT_EQ(received, (std::vector<std::string>{"AXUIElementDestroyed", "AXWindowCreated"}));
    // Closing its only window does not end an application.
    EXPECT_EQ(desktop.runningApplications().size(), 1u);
    desktop.copyAttributeValue(desktop.application(1), AXName::windows, value);
    EXPECT_EQ(*valueAs<std::vector<AXElement>>(value), std::vector<AXElement>{next});

    // A terminated application closes its windows and leaves the running applications.
    const AXElement application = desktop.application(1);
    desktop.terminate(1);
    loop.runUntilIdle();
    // The last name received before the termination was AXWindowCreated, so this can only hold if
    // a new notification came in.
    EXPECT_EQ(received.back(), "AXUIElementDestroyed");
    EXPECT_TRUE(desktop.isClosed(next));
    EXPECT_TRUE(desktop.runningApplications().empty());
    EXPECT_EQ(desktop.copyAttributeValue(application, AXName::windows, value), AXError::invalidUIElement);
}

} // namespace
} // namespace quillmar
