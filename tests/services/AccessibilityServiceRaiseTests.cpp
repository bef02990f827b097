/*
 * Drives the accessibility service against a simulated desktop to check which attribute writes its
 * raise, unminimize and activate operations send, in what order, and how it classifies what lies
 * under a point. Both fixtures set up applications and run discovery first, because the service is
 * addressed through the window ids that discovery hands out. The tests then change the desktop
 * directly, run an operation and compare recorded calls, desktop state or the returned value.
 */
#include "support/SimAccessibilityFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar::testing {
namespace {

struct RaiseTest : SimAccessibilityTest {
    // Members initialize in declaration order, so app must stay above windows, which discovers it.
    RunningApp app = addApp(1, {Rect(0, 0, 800, 600), Rect(100, 100, 800, 600)});
    std::vector<ManagedWindow> windows = discover({app});
    AXElement back = windowsOf(1)[1];

    RaiseTest() {
        // Minimizing after discovery means the snapshots in windows predate this state.
        desktop.window(back).minimized = true;
        addApp(2, {Rect(0, 0, 100, 100)});
        desktop.userFocus(windowsOf(2)[0]);
        loop.runUntilIdle();
        // Drops the calls made by discovery and setup, so writes() and platformCalls() count from
        // the test body on.
        desktop.clearCalls();
    }
};

TEST_F(RaiseTest, RaiseUnminimizesActivatesFocusesAndRaises) {
    EXPECT_TRUE(run(service.raise(windows[1].id)));
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXMinimized=false", "AXFrontmost=true",
                                                  "AXFocusedWindow=window", "AXMain=true", "AXRaise"}));
    EXPECT_FALSE(desktop.window(back).minimized);
    EXPECT_EQ(desktop.frontmost(), 1);
    EXPECT_EQ(desktop.focusedWindow(1), back);
    EXPECT_EQ(desktop.zOrder().front(), back);
}

TEST_F(RaiseTest, RaiseWindowOnlyLeavesTheApplicationAndTheMinimizedStateAlone) {
    // With AXMain not settable, that write is left out and the operation still answers true.
    desktop.window(back).mainSettable = false;
    EXPECT_TRUE(run(service.raiseWindowOnly(windows[1].id)));
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXFocusedWindow=window", "AXRaise"}));
    EXPECT_TRUE(desktop.window(back).minimized);
    EXPECT_EQ(desktop.frontmost(), 2);
}

TEST_F(RaiseTest, ARefusedRaiseAnswersFalseAfterTheOtherWrites) {
    desktop.window(back).refusesRaise = true;
    EXPECT_FALSE(run(service.raise(windows[1].id)));
    // All five writes of a normal raise are still sent, AXRaise included; its refusal alone turns
    // the answer to false.
    EXPECT_EQ(writes().size(), 5u);
    EXPECT_EQ(desktop.frontmost(), 1);

    // A window the service does not know is not touched.
    desktop.clearCalls();
    EXPECT_FALSE(run(service.raise(WindowID{1, UUID::random()})));
    EXPECT_EQ(platformCalls(), 0u);
}

TEST_F(RaiseTest, UnminimizeOnlyUnminimizes) {
    run(service.unminimize(windows[1].id));
    // This window is not minimized, so it adds no write and the list below holds a single entry.
    run(service.unminimize(windows[0].id));
    EXPECT_EQ(writes(), std::vector<std::string>{"AXMinimized=false"});
    EXPECT_FALSE(desktop.window(back).minimized);
    EXPECT_EQ(desktop.frontmost(), 2);
}

TEST_F(RaiseTest, BringingAnUnobservedApplicationToTheFront) {
    addApp(3, {Rect(0, 0, 100, 100)});
    run(service.bringAppToFront(3));
    EXPECT_EQ(writes(), std::vector<std::string>{"AXFrontmost=true"});
    EXPECT_EQ(desktop.frontmost(), 3);
    EXPECT_TRUE(desktop.calls(SimCallKind::createObserver).empty());
}

TEST_F(RaiseTest, CurrentFrameReadsAfreshWhileTheWindowIsRecorded) {
    // The snapshot still says (0, 0), so the expected origin (40, 50) can come only from a new
    // read.
    desktop.userMove(windowsOf(1)[0], {40, 50});
    EXPECT_EQ(run(service.currentFrame(windows[0].id)), Rect(40, 50, 800, 600));
    run(service.disconnect());
    EXPECT_FALSE(run(service.currentFrame(windows[0].id)));
}

struct HitTest : SimAccessibilityTest {
    RunningApp app = addApp(1);
    AXElement stacked;
    AXElement other;
    std::vector<ManagedWindow> windows;

    HitTest() {
        // Gives the desktop a process id of its own, different from applications 1 and 2, so a hit
        // on it can be told from a hit on a window.
        desktop.setDesktopOwner(99);
        addApp(2, {Rect(1000, 0, 200, 200)});
        stacked = desktop.openWindow(1, SimWindow{.frame = Rect(0, 0, 400, 400)});
        other = desktop.openWindow(1, SimWindow{.frame = Rect(500, 0, 400, 400)});
        windows = discover({app});
    }

    // The expected hits hold only while index 1 of the discovery result is the stacked window;
    // at() throws if discovery returned fewer.
    WindowID stackedID() const { return windows.at(1).id; }

    StackHoverHit hit(Point point) { return run(service.stackHoverHit(point, {stackedID()})); }

    // A chain of groups inside the stacked window, each reachable from the next only through its parent.
    Point nest(int depth) {
        AXElement parent = stacked;
        // Every group has the same frame and no link to its window, so a hit at (20, 310) has to
        // climb parent by parent to reach it.
        for (int level = 0; level < depth; ++level)
            parent = desktop.addChild(
                parent, SimChild{.role = "AXGroup", .frame = Rect(10, 300, 50, 50), .linksWindow = false});
        return {20, 310};
    }
};

TEST_F(HitTest, WhatLiesUnderThePointer) {
    desktop.addChild(stacked, SimChild{.role = "AXButton", .frame = Rect(10, 10, 40, 20)});
    desktop.addChild(stacked, SimChild{.role = "AXSheet", .frame = Rect(100, 0, 200, 150)});
    struct Case {
        const char* name;
        Point point;
        StackHoverHit expected;
    };
    const std::vector<Case> cases{
        {"the candidate window", {200, 300}, StackHoverHit::member(stackedID())},
        {"a control inside it", {20, 15}, StackHoverHit::member(stackedID())},
        {"a sheet on it", {150, 50}, StackHoverHit::blocked()},
        {"another window of its application", {600, 100}, StackHoverHit::unavailable()},
        {"another application", {1100, 100}, StackHoverHit::blocked()},
        {"the desktop", {450, 800}, StackHoverHit::blocked()},
    };
    for (const Case& test : cases)
        EXPECT_EQ(hit(test.point), test.expected) << test.name;
}

TEST_F(HitTest, TheWalkUpExaminesAtMostTwelveElements) {
    // Eleven groups plus the window make twelve elements, just within the limit. The second chain
    // covers the same point with twelve groups, so the window would be the thirteenth.
    const Point deep = nest(11);
    EXPECT_EQ(hit(deep), StackHoverHit::member(stackedID()));
    nest(12);
    EXPECT_EQ(hit(deep), StackHoverHit::unavailable());
}

TEST_F(HitTest, NoUsableAnswer) {
    EXPECT_EQ(run(service.stackHoverHit(Point{200, 300}, {})), StackHoverHit::blocked());

    // An unknown desktop owner turns the same point from blocked, as in the table above, into
    // unavailable.
    desktop.setDesktopOwner(std::nullopt);
    EXPECT_EQ(hit(Point{450, 800}), StackHoverHit::unavailable());

    Running<StackHoverHit> cancelled;
    start(service.stackHoverHit(Point{200, 300}, {stackedID()}), cancelled);
    // Cancelling comes before the loop runs again; the request still finishes with a result
    // instead of staying pending.
    cancelled.handle.cancel();
    loop.runUntilIdle();
    EXPECT_EQ(cancelled.result, StackHoverHit::unavailable());

    desktop.setTrusted(false);
    EXPECT_EQ(hit(Point{200, 300}), StackHoverHit::unavailable());
}

} // namespace
} // namespace quillmar::testing
