// The coordinator on the Qt loop over the X11 bundle, with recording ports above it, driving real
// clients: activation, discovery and refresh, automatic tiling, hot keys and display recovery.

#include "X11CoordinatorFixture.hpp"
#include "app/RefreshLoop.hpp"

#include "app/Detachments.hpp"
#include "layouts/CoordinateConverter.hpp"
#include "layouts/DisplayRecovery.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/SnapTarget.hpp"
#include "layouts/TilingEngine.hpp"

#include <algorithm>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

TEST_F(X11Coordinator, ActivatingAnXtermIsOneActivationAndItsWindowIsPublished) {
    Started logo = start(*x, {"xlogo", "-title", "Other Logo"}, "Other Logo");
    Started term = start(*x, {"xterm", "-title", "Focus Term"}, "Focus Term");
    ASSERT_NE(term.window, XCB_NONE);
    ASSERT_NE(logo.window, XCB_NONE);
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(logo.window)}), 0);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil(
        [&] { return coordinator->externalApp && coordinator->externalApp->pid == logo.process->pid(); },
        2s));

    int activations = 0;
    bundle->workspaceEvents->addObserver(WorkspaceEvent::applicationActivated, [&] { ++activations; });
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(term.window)}), 0);
    EXPECT_TRUE(loop->runUntil(
        [&] {
            const auto& focused = coordinator->focused.get();
            return coordinator->externalApp && coordinator->externalApp->pid == term.process->pid() &&
                   focused && focused->title == "Focus Term";
        },
        2s));
    barrier();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(coordinator->externalApp->bundle, "XTerm");
}

TEST_F(X11Coordinator, ANewClientIsListedByTheFirstRefreshAfterIt) {
    startCoordinator();
    std::vector<bool> publications;
    auto subscription = coordinator->windows.subscribe([&](const std::vector<ManagedWindow>& list) {
        publications.push_back(std::any_of(list.begin(), list.end(),
                                           [](const ManagedWindow& w) { return w.title == "Late Logo"; }));
    });
    Started late = start(*x, {"xlogo", "-title", "Late Logo"}, "Late Logo");
    ASSERT_NE(late.window, XCB_NONE);
    ASSERT_TRUE(loop->runUntil([&] { return !publications.empty(); }, 2s));
    EXPECT_TRUE(publications.front());
}

TEST_F(X11Coordinator, SwitchingDesktopsRefreshesTheList) {
    Started logo = start(*x, {"xlogo", "-title", "Desk Logo"}, "Desk Logo");
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return listed("Desk Logo").has_value(); }, 2s));
    ASSERT_EQ(run({"xdotool", "set_desktop", "1"}), 0);
    EXPECT_TRUE(loop->runUntil([&] { return !listed("Desk Logo"); }, 2s)) << "only the current desktop's";
    ASSERT_EQ(run({"xdotool", "set_desktop", "0"}), 0);
    EXPECT_TRUE(loop->runUntil([&] { return listed("Desk Logo").has_value(); }, 2s));
}

TEST_F(X11Coordinator, ActivatingAWindowOnAnotherDesktopSwitchesToIt) {
    Started term = start(*x, {"xterm", "-title", "Far Term"}, "Far Term");
    Started logo = start(*x, {"xlogo", "-title", "Near Logo"}, "Near Logo");
    ASSERT_NE(term.window, XCB_NONE);
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return listed("Far Term").has_value(); }, 2s));
    const WindowID id = listed("Far Term")->id;
    ASSERT_EQ(run({"xdotool", "set_desktop_for_window", std::to_string(term.window), "1"}), 0);
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(logo.window)}), 0);
    barrier();

    coordinator->activate(id);
    EXPECT_TRUE(loop->runUntil([&] { return desktop() == 1u && active() == term.window; }, 3s));
    ASSERT_EQ(run({"xdotool", "set_desktop", "0"}), 0);
}

// Whether a window whose size steps keep it from filling `tile` stands in it as the anchor rule puts it:
// no larger than the tile, short of it by less than one step, hugging the edges the rule chooses.
bool constrainedIn(Rect frame, Rect tile, Rect usable) {
    constexpr double step = 14;
    const Point anchored = Geometry::anchor(frame.size, tile, usable);
    return frame.width() <= tile.width() + 2 && frame.height() <= tile.height() + 2 &&
           frame.width() > tile.width() - step && frame.height() > tile.height() - step &&
           std::abs(frame.minX() - anchored.x) <= 2 && std::abs(frame.minY() - anchored.y) <= 2;
}

TEST_F(X11Coordinator, AutomaticTilingPutsEachClientInItsGridTile) {
    std::vector<Started> clients;
    for (std::string title : {"Grid Logo 1", "Grid Logo 2", "Grid Logo 3"})
        clients.push_back(start(*x, {"xlogo", "-title", title, "-geometry", "200x150+50+50"}, title));
    clients.push_back(start(*x, {"xterm", "-title", "Grid Term", "-geometry", "60x15+300+300"}, "Grid Term"));
    for (const Started& c : clients)
        ASSERT_NE(c.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return coordinator->windows.get().size() == 4; }, 10s));
    coordinator->toggleTiling();
    ASSERT_TRUE(coordinator->automatic.get());

    const DisplayInfo display = coordinator->displays.get().front();
    const Preferences& settings = coordinator->preferences();
    auto tiled = [&] {
        const std::vector<ManagedWindow> ordered = coordinator->orderedWindows();
        if (ordered.size() != 4)
            return false;
        const std::vector<Rect> tiles = TilingEngine::frames(
            coordinator->layout(display), 4, coordinator->area(display), settings.gap, settings.ratio);
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            const Rect frame = frameOf(clientsTitled(*x, ordered[i].title).front());
            const bool placed = ordered[i].title == "Grid Term"
                                    ? constrainedIn(frame, tiles[i], display.usable)
                                    : Geometry::approximatelyEqual(frame, tiles[i], 2);
            if (!placed)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(loop->runUntil(tiled, 5s));
    ASSERT_TRUE(loop->runUntil(
        [&] { return !coordinator->busy.get() && !coordinator->refreshLoop().scheduled(); }, 3s));
    barrier();
    EXPECT_TRUE(tiled()) << "and it stays there: the xterm's shortfall does not start another pass";
}

// A dock that comes or goes while windows are tiled: they are tiled again into the usable area as it is
// now.
TEST_F(X11Coordinator, ADockAddedOrRemovedWhileTiledRetilesTheWindows) {
    std::vector<Started> clients;
    for (std::string title : {"Docked Logo 1", "Docked Logo 2"})
        clients.push_back(start(*x, {"xlogo", "-title", title, "-geometry", "200x150+50+50"}, title));
    for (const Started& c : clients)
        ASSERT_NE(c.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return coordinator->windows.get().size() == 2; }, 10s));
    coordinator->toggleTiling();
    ASSERT_TRUE(coordinator->automatic.get());

    const Preferences& settings = coordinator->preferences();
    auto tiledIn = [&](Rect usable) {
        const DisplayInfo display = coordinator->displays.get().front();
        const std::vector<ManagedWindow> ordered = coordinator->orderedWindows();
        if (display.usable != usable || ordered.size() != 2)
            return false;
        const std::vector<Rect> tiles = TilingEngine::frames(
            coordinator->layout(display), 2, coordinator->area(display), settings.gap, settings.ratio);
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (!Geometry::approximatelyEqual(frameOf(clientsTitled(*x, ordered[i].title).front()), tiles[i],
                                              2))
                return false;
        return true;
    };
    const Rect whole = coordinator->displays.get().front().bounds;
    EXPECT_TRUE(loop->runUntil([&] { return tiledIn(whole); }, 5s));

    const xcb_window_t dock = client.create(bottomDock("Tiling Dock", 0, 1040, 1920, 40));
    ASSERT_NE(dock, XCB_NONE);
    EXPECT_TRUE(loop->runUntil([&] { return tiledIn(Rect(whole.minX(), whole.minY(), 1920, 1040)); }, 10s))
        << "above the dock";
    client.destroy(dock);
    EXPECT_TRUE(loop->runUntil([&] { return tiledIn(whole); }, 10s)) << "over the whole screen again";
}

TEST_F(X11Coordinator, TheLeftHalfHotKeyMovesTheFocusedXtermAndUndoBringsItBack) {
    Started term = start(*x, {"xterm", "-title", "Snap Term", "-geometry", "60x15+700+300"}, "Snap Term");
    ASSERT_NE(term.window, XCB_NONE);
    startCoordinator();
    EXPECT_FALSE(coordinator->shortcutErrors.get().contains("snap.Left Half"));
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(term.window)}), 0);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            const auto& focused = coordinator->focused.get();
            return focused && focused->title == "Snap Term";
        },
        2s));

    const Rect before = frameOf(term.window);
    const DisplayInfo display = coordinator->displays.get().front();
    const Rect half =
        *SnapTarget::frame(Snap::left, before, coordinator->area(display), coordinator->preferences().gap);
    ASSERT_LE(half.maxX(), display.usable.midX() + 1);
    ASSERT_EQ(run({"xdotool", "key", "ctrl+alt+Left"}), 0);
    EXPECT_TRUE(
        loop->runUntil([&] { return constrainedIn(frameOf(term.window), half, display.usable); }, 3s));

    // The placement ends with its settle waits; undo is the next command after it.
    ASSERT_TRUE(loop->runUntil([&] { return !coordinator->busy.get(); }, 3s));
    coordinator->runShortcut("undo");
    EXPECT_TRUE(
        loop->runUntil([&] { return Geometry::approximatelyEqual(frameOf(term.window), before, 2); }, 3s));
}

// A terminal sized in whole characters falls short of a half or of the whole screen by less than one:
// as close as it goes, so the placement says it was placed.
TEST_F(X11Coordinator, ATerminalWithinOneCharacterOfItsSnapIsReportedPlaced) {
    Started term = start(*x, {"xterm", "-title", "Placed Term", "-geometry", "60x15+700+300"}, "Placed Term");
    ASSERT_NE(term.window, XCB_NONE);
    startCoordinator();
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(term.window)}), 0);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            const auto& focused = coordinator->focused.get();
            return focused && focused->title == "Placed Term";
        },
        2s));
    const DisplayInfo display = coordinator->displays.get().front();
    for (const Snap position : {Snap::left, Snap::maximize}) {
        const Rect target = *SnapTarget::frame(position, frameOf(term.window), coordinator->area(display),
                                               coordinator->preferences().gap);
        coordinator->message = "";
        coordinator->snap(position);
        ASSERT_TRUE(loop->runUntil(
            [&] { return !coordinator->busy.get() && !coordinator->message.get().empty(); }, 3s));
        const Rect after = frameOf(term.window);
        EXPECT_TRUE(constrainedIn(after, target, display.usable)) << rawValue(position);
        EXPECT_EQ(coordinator->message.get(), "Window placed.")
            << rawValue(position) << ": at " << after.minX() << "," << after.minY() << " " << after.width()
            << "x" << after.height() << " for " << target.minX() << "," << target.minY() << " "
            << target.width() << "x" << target.height();
        settled();
    }
}

// Placements that keep a window's size land exactly and keep it, again and again: fluxbox, asked for a
// move without a size, gives the client its frame's inner size, 22 px taller each time.
TEST_F(X11Coordinator, PlacementsThatKeepTheSizeLandExactlyAndKeepIt) {
    Started logo = start(*x, {"xlogo", "-title", "Kept Logo", "-geometry", "500x376+200+150"}, "Kept Logo");
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(activateListed(logo, "Kept Logo"));
    const DisplayInfo display = coordinator->displays.get().front();
    auto clientSize = [&] { return clientSizeOf(logo.window); };
    ASSERT_EQ(clientSize(), (Size{500, 376}));

    struct Step {
        Snap position;
        const char* name;
    };
    for (const Step step : {Step{Snap::center, "Center"}, Step{Snap::center, "Center again"},
                            Step{Snap::left, "Left Half"}, Step{Snap::center, "Center after Left Half"}}) {
        const Rect before = frameOf(logo.window);
        const Size clientBefore = clientSize();
        const Rect target = *SnapTarget::frame(step.position, before, coordinator->area(display),
                                               coordinator->preferences().gap);
        coordinator->snap(step.position);
        // Exact to the pixel: the target's half pixels are rounded on the way to the server.
        EXPECT_TRUE(loop->runUntil(
            [&] {
                return Geometry::approximatelyEqual(frameOf(logo.window), target, 0.5) &&
                       !coordinator->busy.get();
            },
            3s))
            << step.name << " (" << coordinator->message.get() << "): at " << frameOf(logo.window).minX()
            << "," << frameOf(logo.window).minY() << " " << frameOf(logo.window).width() << "x"
            << frameOf(logo.window).height() << ", not at " << target.minX() << "," << target.minY() << " "
            << target.width() << "x" << target.height();
        if (step.position == Snap::center) {
            EXPECT_EQ(clientSize(), clientBefore) << step.name << " keeps the client's size";
        }
        ASSERT_TRUE(loop->runUntil(
            [&] { return !coordinator->busy.get() && !coordinator->refreshLoop().scheduled(); }, 3s));
        barrier();
    }
}

// Placing a window the manager maximized releases that state; a move keeps the size the window had
// maximized, where the manager would give back the one it had before. Where it lands is the manager's
// to say: the window is larger than the tiling area, and icewm keeps such a window on the screen.
TEST_F(X11Coordinator, AWindowTheManagerMaximizedKeepsItsSizeWhenCentred) {
    Started logo =
        start(*x, {"xlogo", "-title", "Maximized Logo", "-geometry", "300x200+200+150"}, "Maximized Logo");
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(activateListed(logo, "Maximized Logo"));
    ASSERT_EQ(
        run({"wmctrl", "-i", "-r", std::to_string(logo.window), "-b", "add,maximized_vert,maximized_horz"}),
        0);
    auto state = [&] {
        const auto read = readWindow(*x, logo.window, X11Fields::status);
        return read ? read->state : X11WindowState{};
    };
    ASSERT_TRUE(
        loop->runUntil([&] { return state().maximizedVertically && state().maximizedHorizontally; }, 3s));
    settled();
    // Where it reaches is the manager's: icewm keeps the borders beyond the screen's edges, and the band a
    // dock that has gone reserved.
    const Size maximized = frameOf(logo.window).size;
    ASSERT_GT(maximized.width, 1000);
    ASSERT_GT(maximized.height, 700);

    coordinator->snap(Snap::center);
    ASSERT_TRUE(loop->runUntil([&] { return !state().maximized() && !coordinator->busy.get(); }, 3s));
    settled();
    const Rect after = frameOf(logo.window);
    EXPECT_NEAR(after.width(), maximized.width, 0.5);
    EXPECT_NEAR(after.height(), maximized.height, 0.5);
}

// A window that another program gives back the size it had before our last resize keeps that size when
// it is moved next: the size our resize asked for is not asked again.
TEST_F(X11Coordinator, AMoveKeepsTheSizeAnotherProgramGaveBackAfterOurResize) {
    Started logo = start(*x, {"xlogo", "-title", "Given Back", "-geometry", "500x400+300+200"}, "Given Back");
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(activateListed(logo, "Given Back"));
    auto clientSize = [&] { return clientSizeOf(logo.window); };
    const Size original{500, 400};
    ASSERT_EQ(clientSize(), original);
    const DisplayInfo display = coordinator->displays.get().front();
    const Rect area = coordinator->area(display);

    coordinator->snap(Snap::maximize);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            return Geometry::approximatelyEqual(frameOf(logo.window), area, 2) && !coordinator->busy.get() &&
                   !coordinator->refreshLoop().scheduled();
        },
        3s));
    barrier();
    ASSERT_EQ(run({"wmctrl", "-i", "-r", std::to_string(logo.window), "-e", "0,300,200,500,400"}), 0);
    ASSERT_TRUE(loop->runUntil([&] { return clientSize() == original; }, 3s));
    ASSERT_TRUE(loop->runUntil(
        [&] { return !coordinator->busy.get() && !coordinator->refreshLoop().scheduled(); }, 3s));
    barrier();

    const Rect before = frameOf(logo.window);
    const Rect target = *SnapTarget::frame(Snap::center, before, area, coordinator->preferences().gap);
    coordinator->snap(Snap::center);
    EXPECT_TRUE(loop->runUntil(
        [&] {
            return Geometry::approximatelyEqual(frameOf(logo.window), target, 0.5) &&
                   !coordinator->busy.get();
        },
        3s))
        << "at " << frameOf(logo.window).minX() << "," << frameOf(logo.window).minY() << " "
        << frameOf(logo.window).width() << "x" << frameOf(logo.window).height() << ", not at "
        << target.minX() << "," << target.minY() << " " << target.width() << "x" << target.height();
    barrier();
    EXPECT_EQ(clientSize(), original);
}

// A display's usable area is its monitor less the strut bands docks declare, wherever the dock is drawn:
// one drawn along RIGHT's bottom that names LEFT's columns shortens LEFT alone. "Next Display" from RIGHT
// puts a window at the same relative place in LEFT's usable area, to the pixel.
TEST_F(X11Coordinator, NextDisplayGoesByTheStrutBandADockDeclares) {
    splitIntoTwoMonitors();
    JoinedAtEnd joined;
    WindowOptions dock = bottomDock("Misnamed Dock", 960, 1040, 960, 40);
    dock.strutStartX = 0;
    dock.strutEndX = 959;
    ASSERT_NE(client.create(dock), XCB_NONE);
    Started logo =
        start(*x, {"xlogo", "-title", "Moving Logo", "-geometry", "300x200+1500+700"}, "Moving Logo");
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil(
        [&] { return coordinator->displays.get().size() == 2 && listed("Moving Logo"); }, 10s));
    const auto displays = coordinator->displays.get();
    const DisplayInfo left = *std::find_if(displays.begin(), displays.end(),
                                           [](const DisplayInfo& d) { return d.bounds.minX() < 0; });
    const DisplayInfo right = *std::find_if(displays.begin(), displays.end(),
                                            [](const DisplayInfo& d) { return d.bounds.minX() >= 0; });
    EXPECT_EQ(left.usable, Rect(-960, 0, 960, 1040)) << "the band names LEFT";
    EXPECT_EQ(right.usable, right.bounds) << "the dock drawn on RIGHT reserves nothing there";

    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(logo.window)}), 0);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            return coordinator->externalApp && coordinator->externalApp->pid == logo.process->pid() &&
                   !coordinator->busy.get() && !coordinator->refreshLoop().scheduled();
        },
        3s));
    barrier();
    const Rect target = DisplayRecovery::transferred(frameOf(logo.window), displays, left);
    coordinator->runShortcut("nextDisplay");
    EXPECT_TRUE(loop->runUntil(
        [&] {
            return Geometry::approximatelyEqual(frameOf(logo.window), target, 0.5) &&
                   !coordinator->busy.get();
        },
        5s))
        << "at " << frameOf(logo.window).minX() << "," << frameOf(logo.window).minY() << ", not at "
        << target.minX() << "," << target.minY();
}

// A window maximized on LEFT is taller than RIGHT's usable area, which a dock shortens: "Next Display"
// shrinks it to fit there instead of leaving its bottom below the screen.
TEST_F(X11Coordinator, NextDisplayShrinksAWindowTallerThanTheTargetsUsableArea) {
    splitIntoTwoMonitors();
    JoinedAtEnd joined;
    ASSERT_NE(client.create(bottomDock("Right Dock", 960, 1040, 960, 40)), XCB_NONE);
    Started logo = start(*x, {"xlogo", "-title", "Tall Logo", "-geometry", "300x200+100+100"}, "Tall Logo");
    ASSERT_NE(logo.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(
        loop->runUntil([&] { return coordinator->displays.get().size() == 2 && listed("Tall Logo"); }, 10s));
    const auto displays = coordinator->displays.get();
    const DisplayInfo left = *std::find_if(displays.begin(), displays.end(),
                                           [](const DisplayInfo& d) { return d.bounds.minX() < 0; });
    const DisplayInfo right = *std::find_if(displays.begin(), displays.end(),
                                            [](const DisplayInfo& d) { return d.bounds.minX() >= 0; });
    ASSERT_EQ(right.usable, Rect(0, 0, 960, 1040));

    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(logo.window)}), 0);
    auto idle = [&] {
        return coordinator->externalApp && coordinator->externalApp->pid == logo.process->pid() &&
               !coordinator->busy.get() && !coordinator->refreshLoop().scheduled();
    };
    ASSERT_TRUE(loop->runUntil(idle, 3s));
    barrier();
    coordinator->snap(Snap::maximize);
    const Rect maximized = *SnapTarget::frame(Snap::maximize, frameOf(logo.window), coordinator->area(left),
                                              coordinator->preferences().gap);
    ASSERT_TRUE(loop->runUntil(
        [&] { return Geometry::approximatelyEqual(frameOf(logo.window), maximized, 0.5) && idle(); }, 3s));
    barrier();

    const Rect target = DisplayRecovery::transferred(frameOf(logo.window), displays, right);
    ASSERT_LT(target.height(), frameOf(logo.window).height()) << "it has to shrink";
    coordinator->runShortcut("nextDisplay");
    EXPECT_TRUE(loop->runUntil(
        [&] { return Geometry::approximatelyEqual(frameOf(logo.window), target, 0.5) && idle(); }, 5s))
        << "at " << frameOf(logo.window).minX() << "," << frameOf(logo.window).minY() << " "
        << frameOf(logo.window).width() << "x" << frameOf(logo.window).height() << ", not at "
        << target.minX() << "," << target.minY() << " " << target.width() << "x" << target.height();
    EXPECT_EQ(coordinator->message.get(), "Window placed.");
}

TEST_F(X11Coordinator, AMonitorThatGoesDetachesItsWindowsAndGetsThemBackInPlace) {
    // xfwm4 learns monitors through GTK, which leaves out a RandR monitor without an output, and Xvfb has
    // only one output to give: it never sees both halves of a split screen.
    if (windowManager() == "xfwm4")
        GTEST_SKIP() << "xfwm4 never sees a screen split into monitors without outputs";
    splitIntoTwoMonitors();
    JoinedAtEnd joined;
    std::vector<Started> clients;
    clients.push_back(start(*x, {"xlogo", "-title", "Left A", "-geometry", "300x200+100+100"}, "Left A"));
    clients.push_back(start(*x, {"xlogo", "-title", "Left B", "-geometry", "250x300+400+500"}, "Left B"));
    for (const Started& c : clients)
        ASSERT_NE(c.window, XCB_NONE);
    startCoordinator();
    // The waits for the monitors' changes bound only a failure: the window manager and the recovery
    // answer in their own time, slow on a loaded machine.
    ASSERT_TRUE(loop->runUntil(
        [&] { return coordinator->displays.get().size() == 2 && listed("Left A") && listed("Left B"); },
        10s));
    const auto displays = coordinator->displays.get();
    const DisplayInfo left = *std::find_if(displays.begin(), displays.end(),
                                           [](const DisplayInfo& d) { return d.bounds.minX() < 0; });
    const DisplayInfo right = *std::find_if(displays.begin(), displays.end(),
                                            [](const DisplayInfo& d) { return d.bounds.minX() >= 0; });
    std::vector<Rect> fractions;
    for (const Started& c : clients)
        fractions.push_back(CoordinateConverter::normalize(frameOf(c.window), left.usable));

    // RIGHT takes the output over, or the output's own monitor would show up where LEFT was. Monitors
    // set or deleted send no RandR event, a change of the primary output does: it is dropped and set
    // again, since managers that leave the windows where they are send nothing either.
    ASSERT_EQ(run({"xrandr", "--delmonitor", "LEFT"}), 0);
    ASSERT_EQ(run({"xrandr", "--delmonitor", "RIGHT"}), 0);
    ASSERT_EQ(run({"xrandr", "--setmonitor", "*RIGHT", "960/254x1080/286+960+0", "screen"}), 0);
    ASSERT_EQ(run({"xrandr", "--noprimary"}), 0);
    ASSERT_EQ(run({"xrandr", "--output", "screen", "--primary"}), 0);
    auto onRight = [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [&](const Started& c) { return frameOf(c.window).maxX() > right.bounds.minX(); });
    };
    // The manager may rescue them first, partly onto RIGHT; then they are shown and stay where it put
    // them.
    // Shown on RIGHT: openbox keeps every window partly on a monitor and may rescue them before the
    // recovery runs; a window it rescued is shown, so the recovery leaves it where it is.
    ASSERT_TRUE(
        loop->runUntil([&] { return coordinator->detachments().entries().size() == 2 && onRight(); }, 15s));

    ASSERT_EQ(run({"xrandr", "--setmonitor", "LEFT", "960/254x1080/286+0+0", "none"}), 0);
    ASSERT_EQ(run({"xrandr", "--noprimary"}), 0);
    ASSERT_EQ(run({"xrandr", "--output", "screen", "--primary"}), 0);
    auto back = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (!Geometry::approximatelyEqual(frameOf(clients[i].window),
                                              CoordinateConverter::denormalize(fractions[i], left.usable), 2))
                return false;
        return true;
    };
    EXPECT_TRUE(loop->runUntil(back, 15s));
    EXPECT_TRUE(coordinator->detachments().entries().empty());
}

} // namespace
} // namespace quillmar
