#include "PlacementFixture.hpp"

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

struct Commands : PlacementTest {
    AXElement window;

    void SetUp() override {
        window = open(100, Rect(100, 100, 600, 400), "front");
        sim.desktop.userFocus(window);
        begin();
    }

    void run(const std::function<void()>& command) {
        command();
        loop.runUntilIdle();
    }
};

TEST_F(Commands, SnapsToTheWorkedFrames) {
    struct Case {
        Snap position;
        double margin;
        Rect expected;
    } const cases[] = {
        {Snap::leftThird, 8, Rect(8, 33, 471, 859)},
        {Snap::maximize, 8, Rect(8, 33, 1424, 859)},
        {Snap::right, 0, Rect(724, 25, 716, 875)},
        // Centred in the area (0, 25, 1440, 875) with its own size, no gap and no rounding.
        {Snap::center, 0, Rect(420, 262.5, 600, 400)},
    };
    for (const Case& c : cases) {
        app().updatePreferences([&](Preferences& p) { p.margin = c.margin; });
        sim.desktop.window(window).frame = Rect(100, 100, 600, 400);
        run([&] { app().snap(c.position); });
        EXPECT_EQ(frame(window), c.expected) << rawValue(c.position);
        EXPECT_EQ(app().message.get(), "Window placed.");
    }
}

// A manager that withdraws resizing while it holds a window maximized: the placement releases that state,
// so the window is sized as any other.
TEST_F(Commands, AWindowItsManagerMaximizedIsSizedOnceReleased) {
    const SimWindow maximized{.frame = usable, .maximized = true, .resizeWithdrawnWhileMaximized = true};
    const AXElement held = open(300, usable, "maximized", maximized);
    sim.desktop.userFocus(held);
    refresh();
    EXPECT_TRUE(snapshot("maximized").resizable) << "what tiling and stacking read";
    const struct Case {
        Snap position;
        Rect expected;
    } cases[] = {
        {Snap::left, Rect(8, 33, 708, 859)},
        {Snap::right, Rect(724, 33, 708, 859)},
        {Snap::maximize, Rect(8, 33, 1424, 859)},
    };
    for (const Case& c : cases) {
        SimWindow& state = sim.desktop.window(held);
        state.frame = usable;
        state.maximized = true;
        run([&] { app().snap(c.position); });
        EXPECT_EQ(frame(held), c.expected) << rawValue(c.position);
        EXPECT_EQ(app().message.get(), "Window placed.") << rawValue(c.position);
        EXPECT_FALSE(sim.desktop.window(held).maximized) << rawValue(c.position);
    }
}

TEST_F(Commands, UndoTogglesAndRestoreReturnsOnce) {
    const Rect start = frame(window);
    run([&] { app().snap(Snap::left); });
    const Rect snapped = frame(window);
    run([&] { app().undo(false); });
    EXPECT_EQ(frame(window), start);
    run([&] { app().undo(false); });
    EXPECT_EQ(frame(window), snapped) << "the first undo recorded the frame it left";

    run([&] { app().snap(Snap::restore); });
    EXPECT_EQ(frame(window), start);
    run([&] { app().snap(Snap::restore); });
    EXPECT_EQ(app().message.get(), "This window has no saved position.");
    EXPECT_EQ(frame(window), start);

    // Undo goes back one placement, not to the first.
    run([&] { app().snap(Snap::left); });
    run([&] { app().snap(Snap::right); });
    run([&] { app().undo(false); });
    EXPECT_EQ(frame(window), snapped);
}

TEST_F(Commands, RefusalsAreReported) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
        // Done while the command looks the focused window up: the command then gives up silently.
        std::function<void()> meanwhile = [] {};
    };
    const Case cases[] = {
        {"never placed", [] {}, "This window has no saved position."},
        {"a placement runs", [this] { app().busy = true; }, "Wait for the current placement to finish."},
        {"minimized", [this] { sim.desktop.userMinimize(window, true); }, "No movable window is focused."},
        {"a placement started meanwhile", [] {}, "", [this] { app().busy = true; }},
        {"another application came in front meanwhile", [] {}, "",
         [this] { sim.desktop.userFocus(open(200, Rect(0, 30, 300, 300), "other")); }},
        {"untrusted", [this] { sim.desktop.setTrusted(false); }, std::string(app().permissionMessage())},
    };
    for (const Case& c : cases) {
        c.arrange();
        loop.runUntilIdle();
        app().message = std::string();
        run([&] {
            app().snap(Snap::restore);
            c.meanwhile();
        });
        EXPECT_EQ(app().message.get(), c.message) << c.name;
        EXPECT_EQ(frame(window), Rect(100, 100, 600, 400)) << c.name;
        app().busy = false;
        sim.desktop.userMinimize(window, false);
    }
}

TEST_F(Commands, ActOnTheApplicationBeforeThisOne) {
    // This program's own window in front: the command goes to the one remembered before it.
    const AXElement own = open(1, Rect(0, 0, 300, 300), "settings");
    sim.desktop.userFocus(own);
    run([&] { app().snap(Snap::left); });
    EXPECT_EQ(frame(window), Rect(8, 33, 708, 859));
    EXPECT_EQ(frame(own), Rect(0, 0, 300, 300));

    SimApp fresh;
    fresh.start();
    fresh.coordinator->snap(Snap::left);
    EXPECT_EQ(fresh.coordinator->message.get(), "Focus a window first.");
}

TEST(MoveDisplay, WrapsAcrossThreeDisplaysAndNeedsTwo) {
    SimApp s;
    const AXElement window = s.openWindow(100, Rect(100, 100, 600, 400), "w");
    s.sim.desktop.userFocus(window);
    s.start();
    s.coordinator->moveDisplay(1);
    s.loop.runUntilIdle();
    EXPECT_EQ(s.sim.desktop.window(window).frame, Rect(100, 100, 600, 400));
    EXPECT_EQ(s.coordinator->message.get(), "");

    s.sim.screens.add(SimApp::screen(2, Rect(1440, 0, 1920, 1080)));
    s.sim.screens.add(SimApp::screen(3, Rect(3360, 0, 1440, 900)));
    s.loop.runUntilIdle();
    // From the leftmost display back to the rightmost one: same relative place, same size.
    s.coordinator->moveDisplay(-1);
    s.loop.runUntilIdle();
    EXPECT_EQ(s.sim.desktop.window(window).frame, Rect(3460, 100, 600, 400));
    s.coordinator->moveDisplay(1);
    s.loop.runUntilIdle();
    EXPECT_EQ(s.sim.desktop.window(window).frame, Rect(100, 100, 600, 400));
    EXPECT_EQ(s.coordinator->message.get(), "Window placed.");
}

// A window maximized on the left display, moved onto one whose dock takes 60 points at the bottom: the
// move also writes the size it had to lose, so the window ends inside the dock's edge, not below it.
TEST(MoveDisplay, AWindowTallerThanTheTargetIsShrunkToFit) {
    SimApp s;
    ScreenDescription docked = SimApp::screen(2, Rect(1440, 0, 1440, 900));
    docked.visibleFrame = Rect(1440, 60, 1440, 815);
    s.sim.screens.add(docked);
    const AXElement window = s.openWindow(100, Rect(0, 25, 1440, 875), "w");
    s.sim.desktop.userFocus(window);
    s.start();
    const Rect usable = s.coordinator->displays.get()[1].usable;
    ASSERT_EQ(usable, Rect(1440, 25, 1440, 815));

    s.coordinator->moveDisplay(1);
    s.loop.runUntilIdle();
    EXPECT_EQ(s.sim.desktop.window(window).frame, usable);
    EXPECT_EQ(s.coordinator->message.get(), "Window placed.");
    // Back where it fits, it keeps the size it has.
    s.coordinator->moveDisplay(-1);
    s.loop.runUntilIdle();
    EXPECT_EQ(s.sim.desktop.window(window).frame, Rect(0, 25, 1440, 815));
}

} // namespace
} // namespace quillmar::testing
