/*
 * Checks how the accessibility service turns running applications into a list of managed windows,
 * against a simulated desktop that records every call made to it. A discovery is run, the desktop
 * or the application data is changed, and a second discovery shows what was kept, read again or
 * forgotten. Identifiers carry the comparison: equal ones mean the service still holds its record
 * of a window, a different one means the record was dropped and made anew. Tests that count calls
 * clear the recorded ones first, so that the counts cover the step in question alone.
 */
#include "support/SimAccessibilityFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quillmar::testing {
namespace {

using DiscoveryTest = SimAccessibilityTest;

// Keeps the order of the list, so comparing two results checks both which windows are there and
// how they are sorted.
std::vector<WindowID> ids(const std::vector<ManagedWindow>& windows) {
    std::vector<WindowID> list;
    for (const ManagedWindow& window : windows)
        list.push_back(window.id);
    return list;
}

TEST_F(DiscoveryTest, WindowsKeepTheirIdentifiersAndAreRegisteredOnce) {
    const RunningApp first = addApp(1, {Rect(0, 0, 800, 600), Rect(100, 100, 400, 300)}, "First");
    const RunningApp second = addApp(2, {Rect(900, 0, 500, 500)}, "Second");

    // The second application is passed first, to show that the order follows the argument and not
    // the process number.
    const auto windows = discover({second, first});
    ASSERT_EQ(windows.size(), 3u);
    // In the order of the applications given, then of each application's window list.
    EXPECT_EQ(windows[0].application, "Second");
    EXPECT_EQ(windows[1].frame, Rect(0, 0, 800, 600));
    EXPECT_EQ(windows[2].frame, Rect(100, 100, 400, 300));
    EXPECT_EQ(windows[1].bundle, "test.app1");
    // 24 in all: 3 for each of the 2 applications and 6 for each of the 3 windows.
    EXPECT_EQ(desktop.calls(SimCallKind::addNotification).size(), 2 * 3 + 3 * 6u);

    desktop.clearCalls();
    // A repeated discovery has to find the existing records and observers, which the two empty
    // call lists below confirm.
    EXPECT_EQ(ids(discover({second, first})), ids(windows));
    EXPECT_TRUE(desktop.calls(SimCallKind::addNotification).empty());
    EXPECT_TRUE(desktop.calls(SimCallKind::createObserver).empty());
}

TEST_F(DiscoveryTest, OnlyStandardWindowsWithAnAreaAreListed) {
    struct Case {
        const char* name;
        SimWindow window;
        bool listed;
    };
    // A missing subrole is tolerated while a missing role is not. The frame needs a width and a
    // height above zero, so both a zero and a negative side rule a window out.
    const std::vector<Case> cases{
        {"standard", SimWindow{}, true},
        {"no subrole", SimWindow{.subrole = std::nullopt}, true},
        {"dialog", SimWindow{.subrole = "AXDialog"}, false},
        {"floating", SimWindow{.subrole = "AXFloatingWindow"}, false},
        {"sheet", SimWindow{.role = "AXSheet"}, false},
        {"no role", SimWindow{.role = std::nullopt}, false},
        {"zero width", SimWindow{.frame = Rect(0, 0, 0, 600)}, false},
        {"negative height", SimWindow{.frame = Rect(0, 0, 800, -1)}, false},
    };
    for (const Case& test : cases) {
        // A new desktop and service for each row keep the windows of earlier rows out of the
        // count.
        SimFixture sim;
        AccessibilityService discovery(sim.desktop, sim.log);
        const RunningApp app = sim.addApp(1);
        sim.desktop.openWindow(1, test.window);
        const auto windows = sim.run(discovery.discover({app}, oneDisplay()));
        EXPECT_EQ(windows.size(), test.listed ? 1u : 0u) << test.name;
    }
}

TEST_F(DiscoveryTest, SnapshotFieldsComeFromTheWindow) {
    const RunningApp app = addApp(1);
    desktop.openWindow(1, SimWindow{.title = std::nullopt,
                                    .identifier = "",
                                    .frame = Rect(1500, 0, 300, 200),
                                    .minimized = true,
                                    .fullScreen = true,
                                    .movable = false});
    desktop.openWindow(1, SimWindow{.title = "Notes", .identifier = "doc-1", .resizable = false});
    // The displays meet at x = 1440. The window at x = 1500 therefore lies on the right one, and
    // the other, with its default frame, on the left one.
    const std::vector<DisplayInfo> displays{
        DisplayInfo{"LEFT", "Left", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true},
        DisplayInfo{"RIGHT", "Right", Rect(1440, 0, 1440, 900), Rect(1440, 0, 1440, 900), false}};

    const auto windows = discover({app}, displays);
    ASSERT_EQ(windows.size(), 2u);
    // The window opened last is listed first, so the indexes run against the order of the
    // openWindow calls above.
    const ManagedWindow& notes = windows[0];
    EXPECT_EQ(notes.title, "Notes");
    EXPECT_EQ(notes.identifier, "doc-1");
    EXPECT_EQ(notes.display, "LEFT");
    EXPECT_FALSE(notes.resizable);
    EXPECT_TRUE(notes.movable);
    EXPECT_FALSE(notes.minimized);
    const ManagedWindow& other = windows[1];
    // A missing title turns into an empty string, whereas an empty identifier turns into none.
    EXPECT_EQ(other.title, "");
    EXPECT_EQ(other.identifier, std::nullopt);
    EXPECT_EQ(other.display, "RIGHT");
    EXPECT_TRUE(other.minimized);
    EXPECT_TRUE(other.fullScreen);
    EXPECT_FALSE(other.movable);
    EXPECT_TRUE(other.resizable);

    // With no displays to choose from, the windows are still listed but belong to none. The
    // earlier snapshots had a display, so it must be worked out again here.
    const auto withoutDisplays = discover({app}, {});
    EXPECT_EQ(withoutDisplays[0].display, std::nullopt);
    EXPECT_EQ(withoutDisplays[1].display, std::nullopt);
}

TEST_F(DiscoveryTest, IdentificationReadsTenAttributesInOrder) {
    const RunningApp app = addApp(1, {Rect(0, 0, 800, 600)});
    discover({app});
    std::vector<std::string> names;
    // Settable queries are gathered together with the reads under the attribute's name, which lets
    // AXSize and AXPosition occur twice. Calls about the application element are left out.
    for (const SimCall& call : desktop.calls())
        if ((call.kind == SimCallKind::read || call.kind == SimCallKind::settableQuery) &&
            call.element == windowsOf(1)[0])
            names.push_back(call.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"AXRole", "AXSubrole", "AXPosition", "AXSize", "AXIdentifier",
                                        "AXTitle", "AXMinimized", "AXSize", "AXPosition", "AXFullScreen"}));
}

TEST_F(DiscoveryTest, AWindowThatBrieflyFailsKeepsItsSnapshot) {
    const RunningApp app = addApp(1, {Rect(0, 0, 800, 600)});
    const auto first = discover({app});
    const AXElement window = windowsOf(1)[0];
    desktop.userMove(window, {300, 300});
    // The next read of the size gives zero, which would normally exclude the window from the list.
    desktop.window(window).zeroSizeReads = 1;

    const auto blip = discover({app});
    ASSERT_EQ(blip.size(), 1u);
    EXPECT_EQ(blip[0].id, first[0].id);
    // The old frame is kept whole. The move to 300,300 has already happened, but the new position
    // is not combined with the remembered size.
    EXPECT_EQ(blip[0].frame, Rect(0, 0, 800, 600));

    const auto recovered = discover({app});
    EXPECT_EQ(recovered[0].id, first[0].id);
    // Once the size reads properly again, the move shows up under the same identifier.
    EXPECT_EQ(recovered[0].frame, Rect(300, 300, 800, 600));
}

// Reads and settable queries of the element since the calls were last cleared.
std::size_t readsOf(const SimDesktop& desktop, AXElement element) {
    std::size_t count = 0;
    for (const SimCall& call : desktop.calls())
        if ((call.kind == SimCallKind::read || call.kind == SimCallKind::settableQuery) &&
            call.element == element)
            ++count;
    return count;
}

TEST_F(DiscoveryTest, OnlyWindowsThatChangedSinceTheirSnapshotAreReadAgain) {
    struct Case {
        const char* name;
        std::function<void(SimDesktop&, AXElement)> change;
        // Tells from the second snapshot whether the change has arrived.
        std::function<bool(const ManagedWindow&)> shows;
    };
    // Some rows act through the simulated user, others set a field of the simulated window
    // directly. Both kinds must lead to a fresh snapshot, so the service cannot depend on
    // notifications alone; the full screen row is the plain example.
    const std::vector<Case> cases{
        {"retitled", [](SimDesktop& d, AXElement w) { d.userRetitle(w, "Build 2"); },
         [](const ManagedWindow& w) { return w.title == "Build 2"; }},
        {"moved",
         [](SimDesktop& d, AXElement w) {
             d.userMove(w, {300, 200});
         },
         [](const ManagedWindow& w) { return w.frame == Rect(300, 200, 800, 600); }},
        {"resized",
         [](SimDesktop& d, AXElement w) {
             d.userResize(w, {400, 300});
         },
         [](const ManagedWindow& w) { return w.frame == Rect(0, 0, 400, 300); }},
        {"minimized", [](SimDesktop& d, AXElement w) { d.userMinimize(w, true); },
         [](const ManagedWindow& w) { return w.minimized; }},
        {"full screen, with no notification",
         [](SimDesktop& d, AXElement w) { d.window(w).fullScreen = true; },
         [](const ManagedWindow& w) { return w.fullScreen; }},
        {"no longer resizable", [](SimDesktop& d, AXElement w) { d.window(w).resizable = false; },
         [](const ManagedWindow& w) { return !w.resizable; }},
        {"identifier", [](SimDesktop& d, AXElement w) { d.window(w).identifier = "doc-2"; },
         [](const ManagedWindow& w) { return w.identifier == "doc-2"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SimFixture sim;
        AccessibilityService discovery(sim.desktop, sim.log);
        const RunningApp app = sim.addApp(1, {Rect(0, 0, 800, 600), Rect(900, 0, 400, 300)});
        const AXElement changed = sim.windowsOf(1)[0];
        // The second window is left alone in every row and serves as the control.
        const AXElement kept = sim.windowsOf(1)[1];
        const auto first = sim.run(discovery.discover({app}, oneDisplay()));
        ASSERT_EQ(first.size(), 2u);

        test.change(sim.desktop, changed);
        // Cleared after the change, so that the counts below hold nothing but the second
        // discovery's own calls.
        sim.desktop.clearCalls();
        const auto second = sim.run(discovery.discover({app}, oneDisplay()));
        // Equal identifiers in equal order make it valid to compare the two lists index by index
        // below.
        ASSERT_EQ(ids(second), ids(first));
        EXPECT_TRUE(test.shows(second[0])) << "the change is seen";
        EXPECT_GT(readsOf(sim.desktop, changed), 0u);
        EXPECT_EQ(readsOf(sim.desktop, kept), 0u) << "what did not change is kept";
        // Not being read must not mean being lost: the untouched window is still listed, with its
        // earlier values.
        EXPECT_EQ(second[1].frame, first[1].frame);
        EXPECT_EQ(second[1].title, first[1].title);
    }
}

TEST_F(DiscoveryTest, AKeptSnapshotFollowsItsApplicationAndTheDisplays) {
    RunningApp app = addApp(1, {Rect(1500, 100, 300, 200)}, "First");
    const AXElement window = windowsOf(1)[0];
    const std::vector<DisplayInfo> left{
        DisplayInfo{"LEFT", "Left", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true}};
    std::vector<DisplayInfo> both = left;
    both.push_back(DisplayInfo{"RIGHT", "Right", Rect(1440, 0, 1440, 900), Rect(1440, 0, 1440, 900), false});
    const auto first = discover({app}, left);
    ASSERT_EQ(first.size(), 1u);
    // The window starts at x = 1500, beyond the right edge of the single display at 1440, and is
    // assigned to it all the same.
    EXPECT_EQ(first[0].display, "LEFT");

    app.name = "Renamed";
    desktop.clearCalls();
    const auto renamed = discover({app}, left);
    ASSERT_EQ(renamed.size(), 1u);
    // The name is taken from the application passed in, so it can change without a single read of
    // the window.
    EXPECT_EQ(renamed[0].application, "Renamed");
    EXPECT_EQ(readsOf(desktop, window), 0u);

    const auto wider = discover({app}, both);
    ASSERT_EQ(wider.size(), 1u);
    EXPECT_EQ(wider[0].id, first[0].id);
    // The display is worked out again when the set of displays changes, while the window keeps its
    // identifier. Now x = 1500 falls inside the second display, which spans 1440 to 2880.
    EXPECT_EQ(wider[0].display, "RIGHT");
}

TEST_F(DiscoveryTest, HiddenApplicationsKeepTheirWindowsUnlisted) {
    RunningApp app = addApp(1, {Rect(0, 0, 800, 600)});
    const auto first = discover({app});

    app.hidden = true;
    desktop.clearCalls();
    EXPECT_TRUE(discover({app}).empty());
    // The observer stays attached while the application is hidden, and the records stay with it;
    // that is why the same identifiers come back afterwards.
    EXPECT_TRUE(desktop.calls(SimCallKind::detach).empty());

    app.hidden = false;
    EXPECT_EQ(ids(discover({app})), ids(first));
}

TEST_F(DiscoveryTest, AnApplicationThatDoesNotAnswerKeepsItsLastSnapshots) {
    const RunningApp slow = addApp(1, {Rect(0, 0, 800, 600), Rect(50, 50, 300, 300)});
    const RunningApp fresh = addApp(2, {Rect(0, 0, 800, 600)});
    // This error means no answer. With no earlier snapshot to fall back on, the application adds
    // nothing to the list.
    desktop.app(2).windowsError = AXError::cannotComplete;
    const auto first = discover({slow, fresh});
    ASSERT_EQ(first.size(), 2u); // nothing was known of the second application yet

    // An answer that takes a second counts as no answer, so the move that follows goes unseen and
    // the earlier frame is reported.
    desktop.app(1).latency = std::chrono::seconds(1);
    desktop.userMove(windowsOf(1)[0], {500, 500});
    const auto late = discover({slow, fresh});
    EXPECT_EQ(ids(late), ids(first));
    EXPECT_EQ(late[0].frame, first[0].frame);
    // The calls were not cleared in this test, so this covers both discoveries.
    EXPECT_TRUE(desktop.calls(SimCallKind::removeNotification).empty());
}

TEST_F(DiscoveryTest, AnyOtherErrorForgetsTheApplicationsWindows) {
    const RunningApp app = addApp(1, {Rect(0, 0, 800, 600)});
    const auto first = discover({app});
    const AXElement window = windowsOf(1)[0];

    // Unlike cannotComplete, this is an answer, and the service gives up what it knew: the list is
    // empty and the window's registrations are gone.
    desktop.app(1).windowsError = AXError::failure;
    EXPECT_TRUE(discover({app}).empty());
    EXPECT_EQ(desktop.registrations(window, AXName::moved), 0u);

    desktop.app(1).windowsError.reset();
    const auto again = discover({app});
    ASSERT_EQ(again.size(), 1u);
    // It is the same window on the desktop, but its record was dropped, so it gets a new
    // identifier.
    EXPECT_NE(again[0].id, first[0].id);
}

TEST_F(DiscoveryTest, ApplicationsNoLongerGivenLoseTheirObservationAndRecords) {
    const RunningApp kept = addApp(1, {Rect(0, 0, 800, 600)});
    const RunningApp gone = addApp(2, {Rect(0, 0, 800, 600)});
    const auto first = discover({kept, gone});

    discover({kept});
    EXPECT_EQ(desktop.attachedObserverCount(), 1u);
    // The observer of the missing application must be destroyed as well as detached, hence the two
    // separate counts.
    EXPECT_EQ(desktop.observerCount(), 1u);
    // The window is still open on the desktop; it is the service that no longer knows the
    // identifier.
    EXPECT_FALSE(run(service.currentFrame(first[1].id)));
    EXPECT_TRUE(run(service.currentFrame(first[0].id)));
}

TEST_F(DiscoveryTest, CancellationStopsBeforeTheNextApplication) {
    std::vector<RunningApp> apps;
    for (int pid = 1; pid <= 5; ++pid)
        apps.push_back(addApp(pid, {Rect(0, 0, 800, 600)}));
    Running<std::vector<ManagedWindow>> discovery;
    start(service.discover(apps, oneDisplay()), discovery);
    // Cancelled while the second application's windows are being read.
    int windowLists = 0;
    // The hook runs inside the service's own call, which places the cancellation in the middle of
    // a discovery. Counting the window list reads picks the second of five applications.
    desktop.setCallHook([&](const SimCall& call) {
        if (call.kind == SimCallKind::read && call.name == "AXWindows" && ++windowLists == 2)
            discovery.handle.cancel();
    });
    loop.runUntilIdle();
    ASSERT_TRUE(discovery.finished);
    // The application being read is completed and the next one is not begun: 2 windows instead of
    // 5, the second from process 2.
    ASSERT_EQ(discovery.result->size(), 2u);
    EXPECT_EQ((*discovery.result)[1].id.pid, 2);
}

TEST_F(DiscoveryTest, FocusedWindowIsIdentifiedOnlyWhenManageable) {
    const RunningApp app = addApp(1, {Rect(0, 0, 800, 600)});
    const AXElement main = windowsOf(1)[0];

    // Nothing focused: the main window answers.
    desktop.setAttributeValue(main, AXName::main, true);
    ASSERT_FALSE(desktop.focusedWindow(1));
    const auto focused = run(service.focused(app, oneDisplay()));
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->frame, Rect(0, 0, 800, 600));
    // Asking for the focused window records and observes it just as a discovery does, so the
    // discovery below returns the same identifier.
    EXPECT_EQ(desktop.registrations(main, AXName::moved), 1u);
    EXPECT_EQ(ids(discover({app})), std::vector<WindowID>{focused->id});

    // A focused sheet answers none; the main window is not tried.
    const AXElement sheet = desktop.openWindow(1, SimWindow{.role = "AXSheet", .subrole = std::nullopt});
    desktop.setAttributeValue(desktop.application(1), AXName::focusedWindow, sheet);
    desktop.clearCalls();
    EXPECT_FALSE(run(service.focused(app, oneDisplay())));
    for (const SimCall& call : desktop.calls())
        EXPECT_NE(call.name, AXName::mainWindow);
}

} // namespace
} // namespace quillmar::testing
