/*
 * Checks the accessibility service's behaviour across operations: what it does without trust, when
 * it sets the messaging timeout, how platform notifications become a stream of changes, and what
 * survives a disconnect or the service's destruction. Discovery is the hub, since it records
 * windows under ids and registers the observers that feed the stream. Notifications reach the
 * stream when the event loop runs, so tests act on the desktop, run the loop and then drain the
 * changes.
 */
#include "support/SimAccessibilityFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

using AccessibilityServiceTest = SimAccessibilityTest;

// Reads until received holds count entries, including those already there, or until the stream
// ends. The stream and the vector are passed by pointer and must outlive the task. A short result
// means the stream ended early, so callers compare the size or the contents.
Task<void> drain(Stream<AXChange>* stream, std::size_t count, std::vector<AXChange>* received) {
    while (received->size() < count) {
        auto change = co_await stream->next();
        if (!change)
            co_return;
        received->push_back(*change);
    }
}

TEST_F(AccessibilityServiceTest, WithoutTrustEveryOperationAnswersAtOnceAndCallsNothing) {
    const RunningApp app = addApp(1, {Rect(0, 0, 800, 600)});
    // Discovery runs while trust is still granted, so the operations below get a real id and their
    // refusal cannot be blamed on an unknown window.
    const auto windows = discover({app});
    ASSERT_EQ(windows.size(), 1u);
    const WindowID id = windows[0].id;
    desktop.setTrusted(false);
    desktop.clearCalls();

    EXPECT_FALSE(run(service.focused(app, oneDisplay())));
    EXPECT_FALSE(run(service.place(FrameRequest{id, Rect(10, 10, 500, 500), std::nullopt, true})));
    EXPECT_EQ(run(service.stackHoverHit(Point{10, 10}, {id})), StackHoverHit::unavailable());
    EXPECT_FALSE(run(service.raise(id)));
    EXPECT_FALSE(run(service.raiseWindowOnly(id)));
    run(service.unminimize(id));
    run(service.bringAppToFront(1));
    EXPECT_EQ(platformCalls(), 0u);
    // The other operations keep the tables: the window is still recorded.
    desktop.setCallsNeedTrust(false);
    EXPECT_TRUE(run(service.currentFrame(id)));
    desktop.setCallsNeedTrust(true);
    desktop.clearCalls();

    // Discovery disconnects: observers go and every window is forgotten.
    EXPECT_TRUE(discover({app}).empty());
    EXPECT_EQ(platformCalls(), 0u);
    EXPECT_EQ(desktop.observerCount(), 0u);
    desktop.setTrusted(true);
    const auto again = discover({app});
    ASSERT_EQ(again.size(), 1u);
    // A rediscovered window gets a new id, so an id held from before the loss of trust does not
    // come back to life.
    EXPECT_NE(again[0].id, id);
}

TEST_F(AccessibilityServiceTest, TheMessagingTimeoutIsSetOnceByTheFirstQueryThatNeedsIt) {
    const RunningApp slow = addApp(2, {Rect(0, 0, 800, 600)});
    desktop.app(2).latency = 1s;

    // Before any discovery the platform's default timeout applies: the slow application answers.
    run(service.bringAppToFront(2));
    EXPECT_EQ(desktop.frontmost(), 2);
    EXPECT_FALSE(desktop.messagingTimeout());

    addApp(3, {Rect(0, 0, 100, 100)});
    // Puts application 3 in front, so the later attempt to activate application 2 has a visible
    // outcome: the front application stays 3 if it fails.
    desktop.userFocus(windowsOf(3)[0]);
    discover({slow});
    // The second discovery must not set the timeout again, hence one recorded call for two runs.
    discover({slow});
    EXPECT_EQ(desktop.calls(SimCallKind::setTimeout).size(), 1u);
    EXPECT_EQ(desktop.messagingTimeout(), 0.25f);

    // From then on the slow application costs a quarter of a second and does not answer.
    const Duration before = desktop.chargedTime();
    run(service.bringAppToFront(2));
    EXPECT_EQ(desktop.frontmost(), 3);
    // The charge is 250 ms rather than the full second of latency, which is the cost of exactly
    // one timed-out call.
    EXPECT_EQ(desktop.chargedTime() - before, 250ms);
}

TEST(AccessibilityServiceTimeout, OnlyDiscoveryFocusAndTheHitTestSetIt) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; everything they
        // need arrives as arguments.
        void (*operation)(SimFixture&, AccessibilityService&, const RunningApp&);
        bool sets;
    };
    const std::vector<Case> cases{
        {"discover",
         [](SimFixture& sim, AccessibilityService& service, const RunningApp& app) {
             sim.run(service.discover({app}, SimFixture::oneDisplay()));
         },
         true},
        {"focused",
         [](SimFixture& sim, AccessibilityService& service, const RunningApp& app) {
             sim.run(service.focused(app, SimFixture::oneDisplay()));
         },
         true},
        {"hit test",
         [](SimFixture& sim, AccessibilityService& service, const RunningApp& app) {
             // The id is random and nothing has been discovered. Running discovery first would set
             // the timeout itself and hide whether this operation does.
             sim.run(service.stackHoverHit(Point{10, 10}, {WindowID{app.pid, UUID::random()}}));
         },
         true},
        {"place",
         [](SimFixture& sim, AccessibilityService& service, const RunningApp& app) {
             sim.run(service.place(
                 FrameRequest{WindowID{app.pid, UUID::random()}, Rect(0, 0, 10, 10), std::nullopt, true}));
         },
         false},
        {"raise and unminimize",
         [](SimFixture& sim, AccessibilityService& service, const RunningApp& app) {
             sim.run(service.raise(WindowID{app.pid, UUID::random()}));
             sim.run(service.raiseWindowOnly(WindowID{app.pid, UUID::random()}));
             sim.run(service.unminimize(WindowID{app.pid, UUID::random()}));
         },
         false},
        {"bring to front",
         [](SimFixture& sim, AccessibilityService& service, const RunningApp& app) {
             sim.run(service.bringAppToFront(app.pid));
         },
         false},
    };
    for (const Case& test : cases) {
        // The timeout is set once per service, so each case needs a fresh one. The simulation is
        // declared before the service and is therefore destroyed after it.
        SimFixture sim;
        AccessibilityService service(sim.desktop, sim.log);
        const RunningApp app = sim.addApp(1, {Rect(0, 0, 800, 600)});
        test.operation(sim, service, app);
        EXPECT_EQ(sim.desktop.calls(SimCallKind::setTimeout).size(), test.sets ? 1u : 0u) << test.name;
    }
}

TEST_F(AccessibilityServiceTest, NotificationsOfObservedApplicationsAndWindowsBecomeChanges) {
    const RunningApp app = addApp(4, {Rect(0, 0, 800, 600)});
    const AXElement window = windowsOf(4)[0];
    discover({app});

    desktop.userMove(window, {50, 50});
    desktop.openWindow(4, SimWindow{});
    desktop.userFocus(window);
    loop.runUntilIdle();

    std::vector<AXChange> received;
    // Three user actions give four changes, because focusing a window reports both the focused and
    // the main window. A change carries the process id and the notification name, not the window.
    run(drain(&service.changes(), 4, &received));
    EXPECT_EQ(received, (std::vector<AXChange>{{4, "AXMoved"},
                                               {4, "AXWindowCreated"},
                                               {4, "AXFocusedWindowChanged"},
                                               {4, "AXMainWindowChanged"}}));

    // A window that leaves its application's list loses its registrations.
    desktop.userClose(window);
    discover({app});
    EXPECT_EQ(desktop.registrations(window, AXName::moved), 0u);
}

TEST_F(AccessibilityServiceTest, ABurstBeyondTheBufferDeliversTheNewest256InOrder) {
    const RunningApp first = addApp(5, {Rect(0, 0, 800, 600)});
    const RunningApp second = addApp(6, {Rect(0, 0, 800, 600)});
    discover({first, second});

    // 44 + 256 = 300 notifications exceed the buffer by 44. The first 44 all come from process 5,
    // so if the oldest are dropped, only process 6 remains. Its alternating names then expose any
    // gap or swap in the order.
    for (int i = 0; i < 44; ++i)
        desktop.post(windowsOf(5)[0], AXName::titleChanged);
    for (int i = 0; i < 256; ++i)
        desktop.post(windowsOf(6)[0], i % 2 ? AXName::resized : AXName::moved);
    // Nobody reads the stream while the loop delivers, so the changes pile up to the limit.
    loop.runUntilIdle();
    EXPECT_EQ(service.changes().buffered(), 256u);

    std::vector<AXChange> received;
    run(drain(&service.changes(), 256, &received));
    ASSERT_EQ(received.size(), 256u);
    for (std::size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i], (AXChange{6, i % 2 ? "AXResized" : "AXMoved"})) << i;
}

TEST_F(AccessibilityServiceTest, AProcessThatCannotBeObservedIsStillDiscoveredAndPlaced) {
    const RunningApp app = addApp(7, {Rect(0, 0, 800, 600)});
    // Makes observer creation fail while other calls keep working, so discovery and placement must
    // manage without notifications.
    desktop.app(7).observerCreationFails = true;

    const auto windows = discover({app});
    ASSERT_EQ(windows.size(), 1u);
    const auto result =
        run(service.place(FrameRequest{windows[0].id, Rect(100, 100, 600, 400), std::nullopt, true}));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->reachedTarget);

    desktop.userMove(windowsOf(7)[0], {0, 0});
    loop.runUntilIdle();
    // Without an observer the move goes unreported, so the stream stays empty.
    EXPECT_EQ(service.changes().buffered(), 0u);

    // Each discovery tries again.
    discover({app});
    EXPECT_EQ(desktop.calls(SimCallKind::createObserver).size(), 2u);
}

TEST_F(AccessibilityServiceTest, DisconnectForgetsEverythingButTheTimeout) {
    // Disconnecting before any discovery has nothing to release and must not touch the platform.
    run(service.disconnect());
    EXPECT_EQ(platformCalls(), 0u);

    const RunningApp app = addApp(8, {Rect(0, 0, 800, 600), Rect(100, 100, 400, 300)});
    const auto before = discover({app});
    run(service.disconnect());
    EXPECT_EQ(desktop.observerCount(), 0u);
    EXPECT_FALSE(run(service.currentFrame(before[0].id)));

    const auto after = discover({app});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0].id, before[0].id);
    EXPECT_NE(after[1].id, before[1].id);
    EXPECT_EQ(desktop.calls(SimCallKind::setTimeout).size(), 1u);
    // One observer serves the whole process, although two windows were discovered.
    EXPECT_EQ(desktop.attachedObserverCount(), 1u);
}

TEST(AccessibilityServiceLifetime, DestroyingTheServiceStopsDeliveriesAndWaitingPlacements) {
    SimFixture sim;
    const RunningApp app = sim.addApp(9, {Rect(0, 0, 800, 600)});
    const AXElement window = sim.windowsOf(9)[0];
    // Declared outside the inner block so that it outlives the service and can still be inspected
    // after the destructor has run.
    Running<std::optional<FrameResult>> placing;
    {
        AccessibilityService service(sim.desktop, sim.log);
        const auto windows = sim.run(service.discover({app}, SimFixture::oneDisplay()));
        sim.start(service.place(FrameRequest{windows[0].id, Rect(10, 10, 400, 300), std::nullopt, true}),
                  placing);
        sim.loop.runFor(10ms); // the placement now waits for the window to settle
        // This notification is still undelivered when the service is destroyed at the end of the
        // block, so the loop run below would expose a late delivery.
        sim.desktop.userRetitle(window, "queued");
    }
    EXPECT_EQ(sim.desktop.observerCount(), 0u);
    sim.desktop.clearCalls();
    sim.loop.runUntilIdle();
    // The waiting placement must end instead of hanging, and the empty call list shows that it no
    // longer touches the desktop once resumed.
    EXPECT_TRUE(placing.finished);
    EXPECT_TRUE(sim.desktop.calls().empty());
}

} // namespace
} // namespace quillmar::testing
