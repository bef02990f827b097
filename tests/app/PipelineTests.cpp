/*
 * Exercises the pass that turns a list of discovered windows into published state, rules and
 * tiles. The tests open simulated windows, begin, change the desktop or the preferences, and then
 * refresh or hand a list straight to the coordinator. They compare the resulting frames with those
 * the tiling engine computes for the same area. The pass remembers its window order, the displays
 * windows were on and the rules already applied, so the outcome of a refresh depends on the ones
 * before it.
 */
#include "PlacementFixture.hpp"
#include "app/AutomaticPass.hpp"
#include "app/RefreshLoop.hpp"

#include "app/Detachments.hpp"
#include "layouts/TilingEngine.hpp"

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

struct Pipeline : PlacementTest {
    // The main display's usable area inset by the gap of 8: with a 25 point bar on a 1440 by 900
    // screen, the top is 25 + 8 = 33, the width 1440 - 16 = 1424 and the height 900 - 33 - 8 =
    // 859.
    const Rect area{8, 33, 1424, 859};
    std::vector<Rect> grid(int count) { return TilingEngine::frames(Tiling::grid, count, area, 8, 0.6); }
};

TEST_F(Pipeline, PublishesEachWindowOnceInStableOrder) {
    open(100, Rect(10, 40, 300, 300), "one");
    open(200, Rect(400, 40, 300, 300), "two");
    begin();
    const ManagedWindow one = snapshot("one");
    ManagedWindow two = snapshot("two");
    ManagedWindow twice = two;
    twice.title = "later listing";
    // The list names the second window first and then again under another title. The known order
    // decides the positions, not the list, and the first of the two duplicates is the one
    // published.
    app().process({two, one, twice}, false);
    ASSERT_EQ(app().windows->size(), 2u);
    EXPECT_EQ(app().windows.get()[0].id, one.id);
    EXPECT_EQ(app().windows.get()[1].title, "two");
    EXPECT_EQ(app().automaticPass().order(), (std::vector<WindowID>{one.id, two.id}));
}

TEST_F(Pipeline, HiddenApplicationsKeepTheirPlaceAndBookkeeping) {
    open(100, Rect(10, 40, 300, 300), "one");
    open(200, Rect(400, 40, 300, 300), "two");
    const AXElement closing = open(300, Rect(800, 40, 300, 300), "three");
    begin();
    const WindowID two = id("two");
    const WindowID three = id("three");
    app().selection = std::unordered_set<WindowID>{two, three};
    sim.desktop.app(200).hidden = true;
    sim.desktop.userClose(closing);
    refresh();
    // Hidden and closed windows both leave the published list, but only the closed one is
    // forgotten. The hidden one keeps its place in the order and its selection.
    EXPECT_EQ(app().windows->size(), 1u);
    EXPECT_EQ(app().automaticPass().order().size(), 2u);
    EXPECT_EQ(app().selection.get(), std::unordered_set<WindowID>{two});

    sim.desktop.app(200).hidden = false;
    open(400, Rect(10, 400, 300, 300), "four");
    refresh();
    // The returning window takes its old second place, and the new one is appended behind it.
    EXPECT_EQ(app().automaticPass().order(), (std::vector<WindowID>{id("one"), two, id("four")}));
}

TEST_F(Pipeline, TilesOnlyWhenTheArrangementChanged) {
    const AXElement one = open(100, Rect(10, 40, 300, 300), "one");
    begin();
    app().automatic = true;
    refresh(true);
    EXPECT_EQ(frame(one), grid(1)[0]);

    // Moved by hand within its display: no new arrangement.
    sim.desktop.userMove(one, Point{50, 60});
    // The count before the refresh is compared with the one after, so even a write that put the
    // window back in the same place would be noticed.
    const auto writes = positionWrites();
    refresh();
    EXPECT_EQ(positionWrites(), writes);

    // A new window retiles; a window within 2 points of its new tile is left alone.
    const std::vector<Rect> tiles = grid(2);
    // Set directly in the simulation, exactly 2 points off, so the first window sits at the edge
    // of the tolerance when the second one causes the retile.
    sim.desktop.window(one).frame =
        Rect(tiles[0].minX() + 2, tiles[0].minY(), tiles[0].width(), tiles[0].height());
    const AXElement two = open(200, Rect(400, 40, 300, 300), "two");
    sim.desktop.clearCalls();
    refresh();
    EXPECT_EQ(frame(two), tiles[1]);
    EXPECT_EQ(frame(one).minX(), tiles[0].minX() + 2);
    // The single write belongs to the new window. Correcting the 2 points would have made it two.
    EXPECT_EQ(positionWrites(), 1u);
}

TEST_F(Pipeline, AReflowTilesEveryDisplayAndAManualLayoutNone) {
    const AXElement one = open(100, Rect(10, 40, 300, 300), "one");
    begin();
    app().automatic = true;
    // Turning automatic tiling on is not a change of arrangement, so this unforced refresh leaves
    // the window alone and only the forced one below tiles it.
    refresh();
    EXPECT_EQ(frame(one), Rect(10, 40, 300, 300)) << "nothing changed since the first pass";
    refresh(true);
    EXPECT_EQ(frame(one), grid(1)[0]);

    app().updatePreferences([](Preferences& p) { p.layout = Tiling::manual; });
    sim.desktop.userMove(one, Point{50, 60});
    refresh(true);
    EXPECT_EQ(frame(one).origin, (Point{50, 60}));
}

TEST_F(Pipeline, AWindowPlacedByHandOnAnotherDisplayDoesNotRetile) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    const AXElement one = open(100, Rect(10, 40, 300, 300), "one");
    const AXElement two = open(200, Rect(400, 40, 300, 300), "two");
    begin();
    app().automatic = true;
    refresh(true);
    // This is a tile for two windows. It must stay that size after the other window leaves,
    // although a fresh layout would give the whole area to the one left.
    const Rect stays = frame(two);

    // The move acts on the active window, so the first one has to be activated beforehand.
    activateApp(one);
    loop.runUntilIdle();
    app().moveDisplay(1);
    loop.runUntilIdle();
    EXPECT_GE(frame(one).minX(), 1440);
    EXPECT_EQ(frame(two), stays) << "the remaining window keeps its tile";

    // Dragged there by the user instead: its display changed and the displays are tiled again.
    sim.desktop.userMove(two, Point{1600, 100});
    refresh();
    // Both windows are now on the second display, whose area starts at 1440 + 8 = 1448. The first
    // window gets the first of two tiles, without a forced refresh.
    EXPECT_EQ(frame(one), TilingEngine::frames(Tiling::grid, 2, Rect(1448, 33, 1424, 859), 8, 0.6)[0]);
}

// Its manager withdraws resizing only while it holds the window maximized, which placing releases.
TEST_F(Pipeline, AWindowItsManagerMaximizedTiles) {
    const AXElement one = open(100, Rect(10, 40, 300, 300), "one");
    // While maximized this window reports that it cannot be resized, which would leave an ordinary
    // window out of the tiling. It has to be counted all the same, giving two tiles instead of
    // one.
    const AXElement held =
        open(200, usable, "maximized", SimWindow{.maximized = true, .resizeWithdrawnWhileMaximized = true});
    begin();
    app().automatic = true;
    refresh(true);
    EXPECT_EQ(frame(one), grid(2)[0]);
    EXPECT_EQ(frame(held), grid(2)[1]);
}

// One ordinary window shares the desktop with one window for each reason not to tile. If any of
// them were counted, the ordinary window would get a smaller tile than the whole area.
TEST_F(Pipeline, AutomaticTilingLeavesOutWhatMayNotTile) {
    // Display 2 is where a rule sends a window; display 3 goes away and strands another.
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    sim.screens.add(screen(3, Rect(2880, 0, 1440, 900)));
    const AXElement control = open(100, Rect(10, 40, 300, 300), "control");
    struct Case {
        const char* name;
        std::int32_t pid;
        SimWindow spec;
        Rect frame;
    };
    // The names double as window titles, by which the steps below look windows up, and the process
    // numbers match the bundle names in the rules.
    const Case cases[] = {
        {"an excluded application", 201, {}, Rect(20, 40, 300, 300)},
        {"a floating application", 202, {}, Rect(30, 40, 300, 300)},
        {"a floating window", 203, {}, Rect(40, 40, 300, 300)},
        {"stacked", 204, {}, Rect(50, 40, 300, 300)},
        {"detached", 205, {}, Rect(2900, 40, 300, 300)},
        {"a region rule", 206, {}, Rect(60, 40, 300, 300)},
        {"full screen", 207, SimWindow{.fullScreen = true}, Rect(70, 40, 300, 300)},
        {"cannot move", 208, SimWindow{.movable = false}, Rect(80, 40, 300, 300)},
        {"cannot resize", 209, SimWindow{.resizable = false}, Rect(90, 40, 300, 300)},
        {"minimized", 210, SimWindow{.minimized = true}, Rect(100, 40, 300, 300)},
        {"an excluding rule", 212, {}, Rect(120, 40, 300, 300)},
        {"a floating rule", 213, {}, Rect(130, 40, 300, 300)},
    };
    std::vector<AXElement> opened;
    for (const Case& c : cases)
        opened.push_back(open(c.pid, c.frame, c.name, c.spec));
    begin();
    app().updatePreferences([](Preferences& p) {
        p.excluded = {"test.app201"};
        p.floating = {"test.app202"};
        p.rules = {PlacementRule{.bundle = "test.app206", .region = Snap::left},
                   PlacementRule{.bundle = "test.app211", .display = "2"},
                   PlacementRule{.bundle = "test.app212", .excluded = true},
                   PlacementRule{.bundle = "test.app213", .floating = true}};
    });
    app().toggleFloating(snapshot("a floating window"));
    const WindowID stacked = id("stacked");
    app().groups = std::vector<WindowGroup>{
        WindowGroup{UUID::random(), "Stack", {stacked}, {{stacked, Rect(50, 40, 300, 300)}}}};
    // Position 2 is display 3, so the window opened at 2900 is stranded and recorded as detached.
    sim.screens.remove(2);
    loop.runUntilIdle();
    ASSERT_TRUE(app().detachments().entries().contains(id("detached")));
    // Taken only after the rules and the unplugging have had their effect, so the comparison sees
    // nothing but what automatic tiling does.
    std::vector<Rect> before;
    for (const AXElement& window : opened)
        before.push_back(frame(window));

    // A window that a rule sends elsewhere in this very pass is not tiled where it stands.
    app().automatic = true;
    const AXElement ruled = open(211, Rect(110, 40, 300, 300), "ruled");
    refresh(true);

    // The window with the display rule was opened on this display too. Had it been counted here,
    // there would be two tiles.
    EXPECT_EQ(frame(control), grid(1)[0]) << "the one window that tiles has its display to itself";
    for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(frame(opened[i]), before[i]) << cases[i].name;
    const DisplayInfo second = app().displays.get()[1];
    EXPECT_EQ(frame(ruled), TilingEngine::frames(Tiling::grid, 1, app().area(second), 8, 0.6)[0]);
}

TEST_F(Pipeline, DefersWhileBusyOrDraggingCarryingTheChange) {
    open(100, Rect(10, 40, 300, 300), "one");
    begin();
    const ManagedWindow one = snapshot("one");
    ManagedWindow moved = one;
    moved.display = "elsewhere";
    struct Case {
        const char* name;
        ManagedWindow window;
        bool force;
        bool reflow;
    };
    // The rows depend on their order, as each list is compared with the one before it even though
    // the pass is put off. The second row repeats the first and so brings no change, and the last
    // returns to the original display, which also readies the next round.
    const Case cases[] = {
        {"changed", moved, false, true},
        {"unchanged", moved, false, false},
        {"unchanged but forced", moved, true, true},
        {"changed back", one, false, true},
    };
    for (const bool drag : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (drag ? " while dragging" : " while busy"));
            // Cleared for every row, so a reflow carried over from the row before cannot pass for
            // this row's result.
            app().forceReflow = false;
            features.drag->isPressed = drag;
            // A drag takes both the feature's pressed state and a button that the pointer really
            // holds.
            sim.pointer.buttons = drag ? MouseButton::left : 0;
            app().busy = !drag;
            app().process({c.window}, c.force);
            EXPECT_EQ(app().forceReflow, c.reflow);
            // The pass is put off, not dropped: a refresh stays pending, even when nothing
            // changed.
            EXPECT_TRUE(app().refreshLoop().pending());
        }
        app().busy = false;
        features.drag->isPressed = false;
    }
}

TEST_F(Pipeline, RulesApplyWithAutomaticTilingOffAndOncePerWindow) {
    const AXElement one = open(100, Rect(10, 40, 300, 300), "one");
    const AXElement two = open(200, Rect(400, 40, 300, 300), "two");
    begin();
    app().updatePreferences(
        [](Preferences& p) { p.rules = {PlacementRule{.bundle = "test.app100", .region = Snap::right}}; });
    // No refresh is requested here; changing the preferences is enough to have the rule applied.
    loop.runUntilIdle();
    // The right half of the area: (1424 - 8) / 2 = 708 wide, starting at 8 + 708 + 8 = 724.
    EXPECT_EQ(frame(one), Rect(724, 33, 708, 859));
    EXPECT_EQ(frame(two), Rect(400, 40, 300, 300)) << "no tiling while it is off";
    EXPECT_EQ(app().automaticPass().appliedRules().size(), 1u);

    sim.desktop.userMove(one, Point{20, 50});
    // Even a forced pass skips a rule already applied to this window, so the user's own placement
    // holds.
    refresh(true);
    EXPECT_EQ(frame(one).origin, (Point{20, 50})) << "an applied rule does not pull the window back";
}

} // namespace
} // namespace quillmar::testing
