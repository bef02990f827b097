/*
 * Checks the commands that choose and apply tilings: which display a command acts on, how layouts
 * are cycled and stored, which windows are tiled or skipped, and what the user is told. A display
 * may carry its own layout, and otherwise follows the default one. The commands store the choice
 * first and then try to place windows, so the tests look at the preferences, the message and the
 * frames separately. Placement itself completes on the loop.
 */
#include "PlacementFixture.hpp"

#include "layouts/TilingEngine.hpp"

namespace quillmar::testing {
namespace {

struct TilingCommands : PlacementTest {};

TEST_F(TilingCommands, ActiveDisplayFollowsFocusThenPointerThenPrimary) {
    // The primary screen is the right one, so it is not first in the display list.
    sim.screens.rearrange({screen(1, Rect(0, 0, 1440, 900)), screen(2, Rect(-1920, 0, 1920, 1080))});
    begin();
    ASSERT_EQ(app().displays->size(), 2u);
    struct Case {
        const char* name;
        Point pointer; // in the platform's bottom-left space
        std::string expected;
    } const cases[] = {
        {"pointer on the left display", Point{-100, 500}, "2"},
        {"pointer on the primary", Point{700, 400}, "1"},
        {"pointer off every display", Point{9000, 9000}, "1"},
    };
    for (const Case& c : cases) {
        sim.pointer.position = c.pointer;
        EXPECT_EQ(app().activeDisplay()->id, c.expected) << c.name;
    }
    ManagedWindow focused;
    // Spans x from -1000 to -700, inside the left display. The pointer still stands at (9000,
    // 9000) from the last case, which alone would give "1", so the focus must have decided.
    focused.frame = Rect(-1000, 100, 300, 300);
    app().focused = focused;
    EXPECT_EQ(app().activeDisplay()->id, "2");
    // With no displays there is nothing to fall back on, and the result is empty even though a
    // window has the focus.
    app().displays = std::vector<DisplayInfo>{};
    EXPECT_FALSE(app().activeDisplay());
}

TEST_F(TilingCommands, CyclingWrapsAndGivesTheDisplayItsOwnLayout) {
    begin();
    app().updatePreferences([](Preferences& p) { p.layout = Tiling::rows; });
    // The display has been given no layout of its own in this test, so the step starts from the
    // default, rows. The result is stored for the display and the default stays as it was.
    app().cycleLayout(1);
    EXPECT_EQ(app().preferences().displayLayouts.at("1"), Tiling::mainStack);
    EXPECT_EQ(app().preferences().layout, Tiling::rows);
    // Manual and grid are the two ends of the cycle: one step forward from manual wraps to grid,
    // and one step back returns to manual.
    app().setDisplayLayout(Tiling::manual, app().displays.get()[0]);
    app().cycleLayout(1);
    EXPECT_EQ(app().preferences().displayLayouts.at("1"), Tiling::grid);
    app().cycleLayout(-1);
    EXPECT_EQ(app().preferences().displayLayouts.at("1"), Tiling::manual);
    // Without a display to hold the choice, cycling changes the default instead, here from rows
    // back to columns.
    app().displays = std::vector<DisplayInfo>{};
    app().cycleLayout(-1);
    EXPECT_EQ(app().preferences().layout, Tiling::columns);
}

TEST_F(TilingCommands, TilingOnceCountsWhatItSkips) {
    const AXElement a = open(100, Rect(10, 40, 300, 300), "a");
    open(200, Rect(20, 40, 300, 300), "b");
    open(300, Rect(30, 40, 300, 300), "c");
    const AXElement fixed = open(400, Rect(40, 40, 300, 300), "fixed", SimWindow{.resizable = false});
    open(500, Rect(50, 40, 300, 300), "minimized", SimWindow{.minimized = true});
    open(600, Rect(60, 40, 300, 300), "ruled");
    // Kept out by the settings, each for its own reason.
    const char* const keptOut[] = {"excluded", "floating application", "floating window", "excluding rule",
                                   "floating rule"};
    std::vector<AXElement> kept;
    // Each window gets an application of its own, test.app800 to test.app804 in the order of
    // keptOut, and the settings below refer to them by those numbers.
    for (std::size_t i = 0; i < std::size(keptOut); ++i)
        kept.push_back(open(800 + static_cast<int>(i), Rect(80, 40, 300, 300), keptOut[i]));
    begin();
    app().updatePreferences([](Preferences& p) {
        p.rules = {PlacementRule{.bundle = "test.app600", .region = Snap::restore},
                   PlacementRule{.bundle = "test.app700", .region = Snap::left},
                   PlacementRule{.bundle = "test.app803", .excluded = true},
                   PlacementRule{.bundle = "test.app804", .floating = true}};
        p.excluded = {"test.app800"};
        p.floating = {"test.app801"};
    });
    // Window 802 is kept out by itself through the command, while the other four are kept out
    // through their application.
    app().toggleFloating(snapshot("floating window"));
    // Opened after its rule is stored, so the rule already applies when refresh first finds the
    // window.
    open(700, Rect(70, 40, 300, 300), "regioned");
    refresh();
    ASSERT_FALSE(app().automatic.get());

    // Twelve windows are open. Placed are a, b, c and "ruled"; skipped are "fixed", "regioned" and
    // the five in keptOut. The minimized one counts in neither number, so 4 + 7 + 1 = 12.
    app().setDefaultLayout(Tiling::columns);
    loop.runUntilIdle();
    // A "Restore" rule leaves its window to tiling; a region keeps it out.
    EXPECT_EQ(app().message.get(), "4 windows placed. 7 skipped (excluded, floating or fixed size).");
    // The area is the usable rectangle (0, 25, 1440, 875) inset by 8 on every side: 1440 - 16 =
    // 1424 and 875 - 16 = 859. Window a takes the first of four columns.
    EXPECT_EQ(frame(a), TilingEngine::frames(Tiling::columns, 4, Rect(8, 33, 1424, 859), 8, 0.6)[0]);
    EXPECT_EQ(frame(fixed), Rect(40, 40, 300, 300));
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(frame(kept[i]), Rect(80, 40, 300, 300)) << keptOut[i];
}

TEST_F(TilingCommands, TilingOnceExplainsWhyNothingMoved) {
    open(100, Rect(10, 40, 300, 300), "fixed", SimWindow{.resizable = false});
    begin();
    const DisplayInfo display = app().displays.get()[0];
    // Each case builds on the one before. The first gives the display a manual layout of its own,
    // the second changes a default that this display does not follow, and the third removes its
    // own layout, leaving a fixed-size window as the reason nothing moves.
    struct Case {
        const char* name;
        std::function<void()> command;
        std::string message;
    } const cases[] = {
        {"a manual display", [&] { app().setDisplayLayout(Tiling::manual, display); },
         "Manual leaves windows where they are."},
        {"every display has its own layout", [&] { app().setDefaultLayout(Tiling::grid); },
         "No windows on this display can be tiled. Excluded, floating and fixed-size windows are skipped."},
        {"nothing tileable", [&] { app().setDisplayLayout(std::nullopt, display); },
         "No windows on this display can be tiled. Excluded, floating and fixed-size windows are skipped."},
    };
    for (const Case& c : cases) {
        // The message is checked without running the loop, so it must be written before the
        // command returns.
        c.command();
        EXPECT_EQ(app().message.get(), c.message) << c.name;
    }
    app().busy = true;
    app().setDefaultLayout(Tiling::rows);
    EXPECT_EQ(app().message.get(), "Wait for the current placement to finish.");
    EXPECT_EQ(app().preferences().layout, Tiling::rows) << "the layout is stored anyway";
}

TEST_F(TilingCommands, ToggleFloatingRoundTripsAndRefusesAmbiguity) {
    open(100, Rect(10, 40, 300, 300), "Report");
    addApp(200);
    // These two windows differ only in their frames, and a frame does not identify a window, so
    // neither can be remembered as floating.
    sim.desktop.openWindow(200, SimWindow{.frame = Rect(100, 100, 300, 300)});
    sim.desktop.openWindow(200, SimWindow{.frame = Rect(200, 200, 300, 300)});
    begin();
    const Preferences before = app().preferences();
    const ManagedWindow report = snapshot("Report");
    app().toggleFloating(report);
    ASSERT_EQ(app().preferences().floatingWindows.size(), 1u);
    EXPECT_EQ(app().preferences().floatingWindows[0].title, "Report");
    // The same snapshot is passed again, and comparing whole preferences shows that the second
    // toggle leaves nothing behind.
    app().toggleFloating(report);
    EXPECT_EQ(app().preferences(), before);

    const ManagedWindow untitled = app().windows.get().back();
    ASSERT_EQ(untitled.bundle, "test.app200");
    app().toggleFloating(untitled);
    EXPECT_EQ(app().message.get(),
              "This window cannot be identified uniquely. Use an application rule instead.");
    EXPECT_EQ(app().preferences(), before);
}

TEST_F(TilingCommands, ActionWindowsAreTheSelectionOrTheActiveDisplaysWindows) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    open(100, Rect(10, 40, 300, 300), "left");
    open(200, Rect(1500, 40, 300, 300), "right");
    open(300, Rect(20, 40, 300, 300), "minimized", SimWindow{.minimized = true});
    open(400, Rect(30, 40, 300, 300), "left too");
    begin();
    // Nothing is selected yet and the pointer is over the first display, so that display's windows
    // are listed, without the minimized one.
    sim.pointer.position = Point{100, 800};
    const auto titles = [&] {
        std::vector<std::string> list;
        for (const ManagedWindow& window : app().actionWindows())
            list.push_back(window.title);
        return list;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"left", "left too"}));
    // A selection overrides the display: "right" is listed although it stands on the other one.
    // Minimized windows are still left out, and the order is that of opening, not that of the
    // unordered set.
    app().selection = std::unordered_set<WindowID>{id("left too"), id("right"), id("minimized")};
    EXPECT_EQ(titles(), (std::vector<std::string>{"right", "left too"}));
}

TEST_F(TilingCommands, SwitchingTilingOnRetilesAndOffLeavesWindows) {
    const AXElement a = open(100, Rect(10, 40, 300, 300), "a");
    begin();
    app().toggleTiling();
    loop.runUntilIdle();
    EXPECT_TRUE(app().automatic.get());
    // A lone window gets the whole tiling area, the usable rectangle less a margin of 8 on each
    // side.
    EXPECT_EQ(frame(a), Rect(8, 33, 1424, 859));
    app().toggleTiling();
    EXPECT_FALSE(app().automatic.get());
    EXPECT_FALSE(app().forceReflow);
}

} // namespace
} // namespace quillmar::testing
