/*
 * Tests saving, restoring, duplicating and deleting workspaces through the coordinator, on a
 * simulated desktop with virtual time. A restore pauses automatic tiling and takes over the saved
 * layouts at once, then launches missing applications if asked, waits a bounded time for their
 * windows and places what it can match. The tests follow it through `busy`, the in-progress flag
 * of the workspaces part, the final message and the window frames. Those that measure waiting must
 * start the timer before the restore, because it records a change of `busy` and not its current
 * value.
 */
#include "PlacementFixture.hpp"
#include "app/AutomaticPass.hpp"
#include "app/CoordinatorWorkspaces.hpp"

#include "layouts/CoordinateConverter.hpp"

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

struct Workspaces : PlacementTest {
    // Where the restored windows go: fractions of the first display's usable rectangle.
    static constexpr Rect leftHalf{0, 0, 0.5, 1};
    static constexpr Rect rightHalf{0.5, 0, 0.5, 1};

    // The displays are copied from the coordinator at the time of the call, so call this after
    // `begin()`. The general layout and the one for display "1" differ, which lets a test tell the
    // two apart.
    Workspace workspace(std::vector<WindowAssignment> assignments, bool launchMissing = false) {
        Workspace saved =
            Workspace::make("Work", Tiling::columns, std::map<std::string, Tiling>{{"1", Tiling::rows}},
                            std::move(assignments), app().displays.get(), launchMissing);
        return saved;
    }

    // Leaves the identifier empty, so the bundle and the title are what is left to match a window
    // by, and puts it on display "1".
    static WindowAssignment at(std::string bundle, std::string title, Rect fraction) {
        return WindowAssignment{std::move(bundle), std::move(title), std::nullopt, "1", fraction};
    }

    // An installed application that starts and shows `windows` after `delay`, or none.
    void install(const std::string& bundle, std::vector<SimWindow> windows, Duration delay = 0ms) {
        sim.installed.install(bundle,
                              InstalledApplication{bundle, "Missing", {"missing"}, "/apps/missing.desktop"},
                              SimLaunch{.windows = std::move(windows), .windowDelay = delay});
    }

    // When the restore let go of `busy` the first time: its launching and waiting are over.
    std::optional<Duration> released;
    Subscription watch;
    // Counts from this call and keeps only the first release, since `busy` may be taken and let go
    // again for the placement. It does not clear `released`, so a test that times several restores
    // must reset it before each.
    void timeRelease() {
        const auto start = loop.now();
        watch = app().busy.subscribe([this, start](const bool& busy) {
            if (!busy && !released)
                released = loop.now() - start;
        });
    }
};

// Two of the three saved windows are open. The third belongs to an application that is not
// installed, so it is looked up but neither launched nor waited for, and is counted as skipped.
TEST_F(Workspaces, RestoringPausesTilingTakesTheLayoutsAndPlacesInOneBatch) {
    const AXElement mail = open(100, Rect(10, 40, 300, 300), "Inbox");
    const AXElement notes = open(200, Rect(20, 40, 300, 300), "Notes");
    begin();
    app().automatic = true;
    timeRelease();
    const Workspace saved =
        workspace({at("test.app100", "Inbox", leftHalf), at("test.app200", "Notes", rightHalf),
                   at("test.app300", "Gone", rightHalf)},
                  true);
    // A rule changed just before: the restore's own placement counts as the rule's.
    const PlacementRule rule{.bundle = "test.app100", .region = Snap::right};
    // This rule would send "Inbox" to the right half. The window must end in the left half with
    // the rule marked as applied, so a later automatic pass has no reason to move it.
    app().updatePreferences([&](Preferences& p) { p.rules = {rule}; });
    app().restore(saved);
    // These checks come before the loop runs: the restore claims `busy`, stops tiling and takes
    // the layouts before it returns.
    EXPECT_TRUE(app().busy.get());
    EXPECT_FALSE(app().automatic.get());
    EXPECT_EQ(app().preferences().layout, Tiling::columns);
    EXPECT_EQ(app().preferences().displayLayouts, saved.displayLayouts);
    // A second restore while the first holds `busy` must do nothing. The lookup list below has
    // exactly one entry, so a repeated run would show there.
    app().restore(saved);
    loop.runUntilIdle();

    // The fractions apply to the whole usable rectangle without the margin that snapping leaves:
    // the left half of (0, 25, 1440, 875) is (0, 25, 720, 875).
    EXPECT_EQ(frame(mail), CoordinateConverter::denormalize(leftHalf, usable));
    EXPECT_EQ(frame(notes), CoordinateConverter::denormalize(rightHalf, usable));
    EXPECT_EQ(app().automaticPass().appliedRules().at(id("Inbox")), rule);
    EXPECT_EQ(app().message.get(), "2 windows placed. Skipped 1 unmatched. Automatic tiling is paused.");
    EXPECT_EQ(sim.installed.lookups, std::vector<std::string>{"test.app300"}) << "only the missing one";
    EXPECT_TRUE(sim.installed.launches.empty());
    EXPECT_EQ(released, std::optional<Duration>(0ms)) << "nothing to wait for";
    EXPECT_FALSE(app().automatic.get());
    EXPECT_FALSE(app().busy.get());
    EXPECT_FALSE(app().workspaces().manualWorkspaceInProgress());
}

TEST_F(Workspaces, LaunchingWaitsBoundedForTheLaunchedWindows) {
    open(100, Rect(10, 40, 300, 300), "Inbox");
    begin();
    struct Case {
        const char* name;
        std::vector<SimWindow> windows;
        Duration windowDelay;
        // The windows are looked for every 350 ms, at most eight times, so 2800 ms is the limit. A
        // window that appears at 1000 ms is missed at 350 and 700 and found at 1050, the third
        // look.
        Duration waited;
        std::string message;
    } const cases[] = {
        {"never shows its window",
         {},
         0ms,
         8 * 350ms,
         "Window placed. Skipped 1 unmatched. Automatic tiling is paused."},
        {"shows it after a second",
         {SimWindow{.title = "Doc", .frame = Rect(50, 60, 300, 300)}},
         1s,
         3 * 350ms,
         "2 windows placed. Automatic tiling is paused."},
    };
    for (const Case& c : cases) {
        // The cases share one desktop, so each needs a bundle that no earlier case has launched.
        const std::string bundle = std::string("org.example.") + (c.windows.empty() ? "Silent" : "Late");
        install(bundle, c.windows, c.windowDelay);
        released.reset();
        timeRelease();
        app().restore(workspace({at("test.app100", "Inbox", leftHalf), at(bundle, "Doc", rightHalf)}, true));
        loop.runUntilIdle();
        EXPECT_EQ(released, std::optional<Duration>(c.waited)) << c.name;
        EXPECT_EQ(app().message.get(), c.message) << c.name;
        EXPECT_EQ(sim.installed.launches.back(), bundle) << c.name;
    }
    // Only the second case opens a "Doc", so this shows that a window arriving during the wait is
    // placed like the others.
    EXPECT_EQ(snapshot("Doc").frame, CoordinateConverter::denormalize(rightHalf, usable));
}

TEST_F(Workspaces, ALaunchThatFailsOrNeverReportsIsNotWaitedFor) {
    open(100, Rect(10, 40, 300, 300), "Inbox");
    begin();
    struct Case {
        const char* name;
        SimLaunch launch;
        // A failed launch costs no time, and one that does not report is given up after 5 s.
        // Exactly 5 s also means that the 350 ms looks for its windows are not added on top.
        Duration waited;
    } const cases[] = {
        {"fails", SimLaunch{.error = "No such file"}, 0ms},
        {"reports only after a minute", SimLaunch{.delay = 60s}, 5s},
    };
    for (const Case& c : cases) {
        const std::string bundle = std::string("org.example.") + (c.launch.error ? "Broken" : "Slow");
        sim.installed.install(bundle, InstalledApplication{bundle, "Broken", {"broken"}, {}}, c.launch);
        released.reset();
        timeRelease();
        app().restore(workspace({at("test.app100", "Inbox", leftHalf), at(bundle, "Doc", rightHalf)}, true));
        // Stops on a condition and not on an idle loop, because the slow launch still has its
        // report due at 60 s. The two minutes only bound the run.
        loop.runUntil([&] { return !app().workspaces().manualWorkspaceInProgress(); }, 2min);
        EXPECT_EQ(released, std::optional<Duration>(c.waited)) << c.name;
        loop.runUntil([&] { return !app().busy.get(); }, 2min);
        EXPECT_EQ(app().message.get(), "Window placed. Skipped 1 unmatched. Automatic tiling is paused.")
            << c.name;
    }
}

TEST_F(Workspaces, LosingTrustDuringTheWaitsPlacesNothing) {
    const AXElement mail = open(100, Rect(10, 40, 300, 300), "Inbox");
    begin();
    app().automatic = true;
    install("org.example.Silent", {});
    const auto start = loop.now();
    app().restore(
        workspace({at("test.app100", "Inbox", leftHalf), at("org.example.Silent", "Doc", rightHalf)}, true));
    // One second falls inside the wait of up to 2.8 s for an application that shows no window, so
    // the restore is still waiting when trust is withdrawn.
    loop.runFor(1s);
    ASSERT_TRUE(app().busy.get());
    sim.desktop.setTrusted(false);
    app().checkPermission();
    loop.runUntilIdle();
    EXPECT_FALSE(app().busy.get());
    EXPECT_FALSE(app().workspaces().manualWorkspaceInProgress());
    EXPECT_FALSE(app().automatic.get());
    EXPECT_EQ(frame(mail), Rect(10, 40, 300, 300));
    // An uncancelled wait would last until 2.8 s, so ending before 2 s shows that it was cut
    // short.
    EXPECT_LT(loop.now() - start, 2s) << "the waits ended with the cancellation";
}

// A refused restore leaves tiling on, while an accepted one turns it off even if it then matches
// nothing.
TEST_F(Workspaces, RefusalsAndNoMatch) {
    open(100, Rect(10, 40, 300, 300), "Inbox");
    begin();
    app().automatic = true;
    app().busy = true;
    app().restore(workspace({at("test.app100", "Inbox", leftHalf)}));
    EXPECT_TRUE(app().automatic.get()) << "refused while a placement runs";
    app().busy = false;

    app().restore(workspace({at("test.app900", "Nowhere", leftHalf)}));
    loop.runUntilIdle();
    EXPECT_EQ(app().message.get(), "No saved windows could be matched.");
    EXPECT_FALSE(app().automatic.get());
    EXPECT_FALSE(app().busy.get());
    EXPECT_FALSE(app().workspaces().manualWorkspaceInProgress());
}

// Five windows are open and four are saved, as the minimized one is left out. "A" and "B" share an
// identifier within one application, where it cannot tell them apart, so it is dropped; "Other"
// keeps the same identifier because its application has no second window with it.
TEST_F(Workspaces, SavingDescribesEachEligibleWindow) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    sim.desktop.addApplication(SimApplication{.pid = 100, .bundle = "test.app100"});
    sim.desktop.openWindow(100,
                           SimWindow{.title = "A", .identifier = "doc", .frame = Rect(720, 25, 720, 875)});
    sim.desktop.openWindow(100,
                           SimWindow{.title = "B", .identifier = "doc", .frame = Rect(10, 40, 300, 300)});
    open(200, Rect(20, 40, 300, 300), "Other", SimWindow{.identifier = "doc"});
    open(300, Rect(30, 40, 300, 300), "Minimized", SimWindow{.minimized = true});
    open(400, Rect(1500, 40, 300, 300), "Far");
    begin();
    app().saveWorkspace("Desk", false);
    loop.runUntilIdle();
    ASSERT_EQ(app().preferences().workspaces.size(), 1u);
    const Workspace& saved = app().preferences().workspaces[0];
    EXPECT_EQ(saved.name, "Desk");
    EXPECT_FALSE(saved.launchMissing);
    EXPECT_EQ(saved.displays, app().displays.get());
    EXPECT_EQ(saved.displayLayouts, app().preferences().displayLayouts);
    std::map<std::string, WindowAssignment> byTitle;
    for (const WindowAssignment& assignment : saved.assignments)
        byTitle.emplace(assignment.title, assignment);
    ASSERT_EQ(byTitle.size(), 4u);
    // On the usable area (0, 25, 1440, 875), x is 720 / 1440 = 0.5 and y is (25 − 25) / 875 = 0.
    EXPECT_EQ(byTitle.at("A").frame, Rect(0.5, 0, 0.5, 1));
    EXPECT_EQ(byTitle.at("A").identifier, std::nullopt) << "shared within its application";
    EXPECT_EQ(byTitle.at("Other").identifier, "doc") << "shared only across applications";
    EXPECT_EQ(byTitle.at("Far").display, "2");

    // The cases run in order on shared state. The one that empties the displays must stay last,
    // since nothing puts them back.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool selectedOnly;
        std::string message;
    } const cases[] = {
        {"only selected, nothing selected", [] {}, true, "There are no eligible windows to save."},
        {"only a minimized window selected",
         [&] { app().selection = std::unordered_set<WindowID>{id("Minimized")}; }, true,
         "There are no eligible windows to save."},
        {"the displays change during the save",
         [&] {
             // Changes the displays at the first desktop call of the save, after it has begun. The
             // flag is shared because a stored function may be copied, and it keeps the change to
             // a single time.
             sim.desktop.setCallHook([this, done = std::make_shared<bool>(false)](const SimCall&) {
                 if (!*done)
                     app().displays = std::vector<DisplayInfo>{};
                 *done = true;
             });
         },
         false, "The display configuration changed. Save the workspace again."},
    };
    for (const Case& c : cases) {
        c.arrange();
        app().saveWorkspace("More", c.selectedOnly);
        loop.runUntilIdle();
        EXPECT_EQ(app().message.get(), c.message) << c.name;
        EXPECT_EQ(app().preferences().workspaces.size(), 1u) << c.name;
    }
}

TEST_F(Workspaces, DuplicatingAndDeleting) {
    begin();
    const Workspace work = workspace({at("test.app100", "Inbox", leftHalf)});
    // Shortcuts name a workspace by this prefix and its identifier. Deleting must clear this entry
    // and the default as well as the list, or both would point to a workspace that no longer
    // exists.
    const std::string action = "workspace." + work.id.uuidString();
    app().updatePreferences([&](Preferences& p) {
        p.workspaces = {work};
        p.shortcuts.insert_or_assign(action, Shortcut{18, 0x1800});
        p.defaultWorkspace = work.id;
    });
    app().duplicateWorkspace(work);
    const auto& list = app().preferences().workspaces;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Work Copy");
    EXPECT_NE(list[1].id, work.id);
    EXPECT_EQ(list[1].assignments, work.assignments);

    app().deleteWorkspace(work.id);
    ASSERT_EQ(app().preferences().workspaces.size(), 1u);
    EXPECT_EQ(app().preferences().workspaces[0].name, "Work Copy");
    EXPECT_FALSE(app().preferences().shortcuts.contains(action));
    EXPECT_FALSE(app().preferences().defaultWorkspace);
}

} // namespace
} // namespace quillmar::testing
