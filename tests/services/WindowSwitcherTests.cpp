/*
 * Drives the switcher's controller from opening to activation against simulated devices. Showing
 * it collects the entries, opens a recording panel, grabs the keyboard and installs event
 * monitors; keys, clicks and modifier changes are then injected through the simulators. A choice
 * first closes the panel and reaches the coordinator in a later step of the shared virtual loop,
 * so tests run the loop before they look at activations. Each way of closing must leave no panel,
 * monitor or grab behind.
 */
#include "services/WindowSwitcherController.hpp"

#include "platform/sim/SimAppIcons.hpp"
#include "platform/sim/SimEventMonitors.hpp"
#include "platform/sim/SimKeyboardGrab.hpp"
#include "platform/sim/SimWindowCapture.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/FakeCoordinator.hpp"
#include "support/RecordingSwitcherView.hpp"

#include "services/WindowSwitcherFixtures.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmar::testing {
namespace {

namespace Key {
// Virtual key codes as the keyboard grab delivers them; they name positions on the keyboard and
// are not characters.
constexpr std::uint32_t returnKey = 36;
constexpr std::uint32_t tab = 48;
constexpr std::uint32_t escape = 53;
constexpr std::uint32_t keypadEnter = 76;
constexpr std::uint32_t left = 123;
constexpr std::uint32_t right = 124;
constexpr std::uint32_t down = 125;
constexpr std::uint32_t up = 126;
constexpr std::uint32_t space = 49;
} // namespace Key

// Modifier bits as a shortcut in the preferences stores them. They are a different set from the
// EventModifier flags of events and the pointer, so the two must not be mixed.
constexpr std::uint32_t optionMask = 0x800;
constexpr std::uint32_t shiftMask = 0x200;
constexpr std::uint32_t controlMask = 0x1000;

// A simulated desktop of one 1920 × 1080 screen, a recording coordinator and panel, and the switcher.
struct WindowSwitcherTest : ::testing::Test {
    // Declaration order matters: the loop comes first because the simulators are built on it, and
    // the switcher comes last so that it is destroyed while all it refers to still exists.
    VirtualLoop loop;
    SimPlatform sim{loop};
    SimEventMonitors events{loop};
    SimKeyboardGrab keyboard{loop};
    SimAppIcons icons;
    SimWindowCapture capture{loop, sim.desktop};
    FakeCoordinator coordinator{sim};
    RecordingSwitcherView view;
    Localizer localizer;
    // Held by pointer so that the constructor can prepare the screens first and a test can destroy
    // the switcher while it is open.
    std::unique_ptr<WindowSwitcherController> switcher;

    WindowSwitcherTest() {
        sim.screens.add(screen(Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055)));
        sim.pointer.position = Point{500, 500};
        // The capture simulator has its own description of the screen, which must agree with the
        // one added above.
        capture.main = CaptureScreen{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055), 1};
        coordinator.trusted = true;
        switcher = std::make_unique<WindowSwitcherController>(
            coordinator,
            SwitcherPlatform{loop, sim.windowList, sim.screens, sim.pointer, capture, events, keyboard, icons,
                             sim.desktop, sim.applications},
            view, localizer);
    }

    // A regular application; the coordinator lists it among the running ones.
    void addApp(std::int32_t pid, std::string name, bool hidden = false) {
        sim.desktop.addApplication(
            SimApplication{.pid = pid, .bundle = "test." + name, .name = name, .hidden = hidden});
        // The hidden flag is copied at this moment; a later change on the desktop does not alter
        // this record.
        coordinator.withoutWindows.push_back(RunningApp{pid, name, "test." + name, hidden});
    }

    // A window opened in front of the others, on `space`; managed (known to the coordinator) unless
    // it lies on another workspace or its application is hidden.
    AXElement openWindow(std::int32_t pid, std::string title, Rect frame, int space = 1) {
        // The desktop gets the window in any case, so the window list can report it even if the
        // coordinator does not know it.
        const AXElement element =
            sim.desktop.openWindow(pid, SimWindow{.title = title, .frame = frame, .space = space});
        if (space == sim.desktop.currentSpace() && !sim.desktop.app(pid).hidden) {
            ManagedWindow window;
            window.id = WindowID{pid, UUID::random()};
            window.application = sim.desktop.app(pid).name.value_or("");
            window.title = title;
            window.frame = frame;
            window.movable = true;
            // New windows go to the end here but to the front on the desktop. The expected
            // front-to-back order can therefore not come from the coordinator's list.
            coordinator.windows.mutate([&](std::vector<ManagedWindow>& list) { list.push_back(window); });
        }
        return element;
    }

    // Three applications with one window each; "C" is frontmost, then "B", then "A".
    void openThree() {
        // Frames lie 100 points apart, far more than the matching tolerance, so each window has a
        // single entry of its own.
        for (std::int32_t pid : {1, 2, 3}) {
            addApp(pid, std::string(1, static_cast<char>('A' + pid - 1)));
            openWindow(pid, "Doc " + std::to_string(pid), Rect(100.0 * pid, 100.0 * pid, 800, 600));
        }
    }

    // Changes only the state that can be read and sends no event, as if the key had gone down
    // before the switcher opened.
    void holdOption() { sim.pointer.modifiers = EventModifier::option; }
    void bindSwitcher(std::uint32_t modifiers) {
        Preferences preferences = coordinator.preferences();
        // Edits a copy of the preferences and seeds it back, so other settings stay as they were.
        preferences.shortcuts["switcher"] = Shortcut{Key::tab, modifiers, ""};
        coordinator.seed(preferences);
    }
    void releaseModifiers() {
        // Both the readable state and the event must say that nothing is held. The loop is not
        // run, which lets a test look at the steps that follow.
        sim.pointer.modifiers = 0;
        events.inject(MonitoredEvent{.type = EventType::flagsChanged, .modifierFlags = 0});
    }
    void press(std::uint32_t key, std::uint64_t flags = 0) {
        keyboard.press(key, flags);
        // Work that the key set off is finished on return, so callers can check the outcome at
        // once.
        loop.runUntilIdle();
    }
    void click(Point global) {
        // The location is in the global space, where y grows downwards, unlike the pointer
        // position set in the constructor.
        events.inject(MonitoredEvent{.type = EventType::leftMouseDown, .location = global});
        loop.runUntilIdle();
    }

    std::string activatedTitle(std::size_t index = 0) const {
        // Throws if fewer activations have arrived than the index asks for, so the test fails
        // instead of reading past the end.
        const WindowID id = coordinator.activatedWindows.at(index);
        for (const ManagedWindow& window : coordinator.windows.get())
            if (window.id == id)
                return window.title;
        return "?";
    }
    // Nothing of the opening is left: no panel, monitors or grab.
    void expectClosed() {
        // The controller's own view of its state is compared with what view, monitors and keyboard
        // recorded, since each of them could be left behind alone.
        EXPECT_FALSE(switcher->isOpen());
        EXPECT_FALSE(view.isOpen());
        EXPECT_TRUE(switcher->entries().empty());
        EXPECT_EQ(events.monitorCount(), 0u);
        EXPECT_FALSE(keyboard.held());
    }
};

TEST_F(WindowSwitcherTest, OpensOnTheFrontmostWindowsWithTheSecondSelected) {
    openThree();
    switcher->show();
    ASSERT_TRUE(view.isOpen());
    EXPECT_EQ(view.titles(), (std::vector<std::string>{"Doc 3", "Doc 2", "Doc 1"}));
    // The second entry is the start, so letting go right after opening leads to the window behind
    // the frontmost one.
    EXPECT_EQ(view.selectedTiles(), std::vector<int>{1});
    EXPECT_TRUE(keyboard.held());
    EXPECT_EQ(view.panel->tiles[0].application, "C");
    EXPECT_FALSE(view.panel->notice);
}

TEST_F(WindowSwitcherTest, ASingleEntryIsSelectedAndNoEntriesOpenNothing) {
    // Nothing exists yet, so even the open call to the view must be missing, not merely undone.
    switcher->show();
    EXPECT_TRUE(view.calls.empty());
    expectClosed();

    addApp(1, "A");
    openWindow(1, "Only", Rect(0, 0, 800, 600));
    switcher->show();
    // The usual start on index 1 would lie outside a list of one.
    EXPECT_EQ(view.selectedTiles(), std::vector<int>{0});
}

TEST_F(WindowSwitcherTest, PressingTheShortcutAgainMovesOnWithoutCollectingAgain) {
    openThree();
    switcher->show();
    // This window would become a fourth entry if pressing the shortcut again gathered the windows
    // anew.
    openWindow(1, "Late", Rect(0, 0, 800, 600));
    // Taken after the first opening, so that any query by the next two calls would raise it.
    const std::size_t queries = sim.windowList.queries();
    switcher->show();
    switcher->show();
    EXPECT_EQ(sim.windowList.queries(), queries);
    EXPECT_EQ(view.opened.size(), 1u);
    EXPECT_EQ(switcher->entries().size(), 3u);
    // From the second to the third, then around to the first.
    EXPECT_EQ(view.selectedTiles(), std::vector<int>{0});
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"open", "deselect(1)", "select(2)", "deselect(2)", "select(0)"}));
}

TEST_F(WindowSwitcherTest, KeysMoveThroughTheGrid) {
    // 7 windows: 4 columns (ceil √11.2), rows 0 1 2 3 / 4 5 6; the selection starts on 1. No images.
    capture.granted = false;
    // The last window opened is in front, so the tiles run from W7 to W1; the cases rely on
    // positions only.
    for (std::int32_t pid = 1; pid <= 7; ++pid) {
        addApp(pid, "App" + std::to_string(pid));
        openWindow(pid, "W" + std::to_string(pid), Rect(100.0 * pid, 50.0 * pid, 800, 600));
    }
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        int selection;
    };
    // The arrows go 1, 5, 6, 2, 1. Two Shift-Tabs go 1, 0, 6, and six Tabs pass 6 on their way to
    // 0. Column 3 has no tile in the last row, so going up from 3 ends on 3 again.
    const Case cases[] = {
        {"Tab", {{Key::tab, EventModifier::option}}, 2},
        {"Shift-Tab", {{Key::tab, EventModifier::shift | EventModifier::option}}, 0},
        {"Shift-Tab from the first wraps to the last",
         {{Key::tab, EventModifier::shift}, {Key::tab, EventModifier::shift}},
         6},
        {"Tab from the last wraps to the first",
         {{Key::tab}, {Key::tab}, {Key::tab}, {Key::tab}, {Key::tab}, {Key::tab}},
         0},
        {"other modifiers do not turn Tab around",
         {{Key::tab, EventModifier::control | EventModifier::command}},
         2},
        {"arrows", {{Key::down}, {Key::right}, {Key::up}, {Key::left}}, 1},
        {"up from the top row into a short last row", {{Key::right}, {Key::right}, {Key::up}}, 3},
        {"other keys do nothing", {{Key::space}, {Key::escape + 1}}, 1},
    };
    for (const Case& c : cases) {
        switcher->show();
        for (const KeyPress& key : c.keys)
            press(key.keyCode, key.modifierFlags);
        EXPECT_EQ(switcher->selection(), c.selection) << c.name;
        // The controller's number and the tile marked in the view are tracked separately and must
        // agree, with exactly one tile marked.
        EXPECT_EQ(view.selectedTiles(), std::vector<int>{c.selection}) << c.name;
        // Closes the panel so that the next case opens afresh on index 1 instead of moving on.
        switcher->dismiss();
    }
    // Neither moving the selection nor dismissing the panel counts as a choice.
    EXPECT_TRUE(coordinator.activatedWindows.empty());
}

TEST_F(WindowSwitcherTest, HoldingTheModifierTabbingTwiceAndLettingGoActivatesTheThirdOnce) {
    openThree();
    holdOption();
    // The first Tab is the shortcut that opens the switcher on the second entry, the second moves on.
    switcher->show();
    // The monitor for modifier changes exists only because Option was held when the switcher
    // opened.
    EXPECT_EQ(events.watching(EventType::flagsChanged), 1u);
    press(Key::tab, EventModifier::option);
    releaseModifiers();
    // Another change right behind the release finds the switcher closed.
    events.inject(MonitoredEvent{.type = EventType::flagsChanged, .modifierFlags = 0});

    // A single step is run on purpose: it closes the panel, while the activation is still waiting
    // for a later step.
    ASSERT_TRUE(loop.runOnce());
    // The panel is gone before the coordinator hears of the choice.
    EXPECT_FALSE(view.isOpen());
    EXPECT_TRUE(coordinator.calls.empty());
    loop.runUntilIdle();
    // Two modifier events were injected, yet only one activation may result.
    EXPECT_EQ(coordinator.calls, std::vector<std::string>{"activate"});
    EXPECT_EQ(activatedTitle(), "Doc 1");
    expectClosed();
}

TEST_F(WindowSwitcherTest, ReleaseTrackingOnlyForHeldTrackedModifiers) {
    struct Case {
        const char* name;
        // Written in the shortcut's bits, whereas the next field uses event flags.
        std::uint32_t binding;
        std::uint32_t held;
        bool tracked;
    };
    const Case cases[] = {
        {"Option held", optionMask, EventModifier::option, true},
        {"Control and Option held, Caps Lock on", optionMask | controlMask,
         EventModifier::option | EventModifier::control | EventModifier::capsLock, true},
        {"a quick tap: already up", optionMask, 0, false},
        {"one of two already up", optionMask | controlMask, EventModifier::option, false},
        {"Shift alone is not tracked", shiftMask, EventModifier::shift, false},
    };
    openThree();
    // Tracking needs every modifier of the binding to be held at opening: with Control and Option
    // bound, Option alone is not enough. Caps Lock is ignored, and Shift by itself never
    // qualifies.
    for (const Case& c : cases) {
        bindSwitcher(c.binding);
        sim.pointer.modifiers = c.held;
        switcher->show();
        EXPECT_EQ(events.watching(EventType::flagsChanged), c.tracked ? 1u : 0u) << c.name;
        releaseModifiers();
        loop.runUntilIdle();
        // When tracked, letting go chooses and closes. Otherwise the same event leaves the panel
        // open, and it has to be dismissed before the next case.
        EXPECT_EQ(switcher->isOpen(), !c.tracked) << c.name;
        switcher->dismiss();
    }

    // Untracked, the panel waits for a key: Return, or keypad Enter.
    for (const std::uint32_t key : {Key::returnKey, Key::keypadEnter}) {
        // The last release left no modifier held, so both of these openings are untracked.
        switcher->show();
        press(key);
        expectClosed();
    }
    loop.runUntilIdle();
    // Two tracked cases and the two keys make four; the three untracked cases added none.
    EXPECT_EQ(coordinator.activatedWindows.size(), 4u);
    // Return and Enter take the selection as it stands, here the second entry.
    EXPECT_EQ(activatedTitle(3), "Doc 2");
}

TEST_F(WindowSwitcherTest, LettingGoAsThePanelAppearsActivatesAndFreesTheKeyboard) {
    openThree();
    holdOption();
    // A monitor watching by then sees the release; one installed later would find the modifier up.
    view.onOpen = [&] { releaseModifiers(); };
    // The callback fires inside this call, while the opening is still under way. Whatever the
    // opening does afterwards must not leave a grab or a monitor on a switcher that has already
    // been told to close.
    switcher->show();
    loop.runUntilIdle();
    EXPECT_EQ(coordinator.calls, std::vector<std::string>{"activate"});
    EXPECT_EQ(activatedTitle(), "Doc 2");
    expectClosed();
}

TEST_F(WindowSwitcherTest, EscapeAClickElsewhereOrLosingTheKeyboardCloseWithoutActivating) {
    openThree();
    // Each closer runs its loop itself, so the state can be checked as soon as it returns.
    const std::vector<std::function<void()>> closers = {
        [&] { press(Key::escape); },
        [&] {
            click(Point{5, 5});
        },
        [&] {
            events.inject(MonitoredEvent{.type = EventType::otherMouseDown});
            loop.runUntilIdle();
        },
        [&] {
            keyboard.takeAway();
            loop.runUntilIdle();
        },
    };
    for (std::size_t i = 0; i < closers.size(); ++i) {
        // Set anew in each round because the release at the end of the round clears it. With
        // Option held, release tracking is active and could wrongly activate something.
        holdOption();
        switcher->show();
        closers[i]();
        expectClosed();
        // Letting go after the panel was cancelled is the natural next event and must find no
        // monitor that still acts on it.
        releaseModifiers();
        loop.runUntilIdle();
        EXPECT_TRUE(coordinator.calls.empty()) << "closer " << i;
    }

    // A refused grab is a lost one.
    keyboard.refuse = true;
    // Opening goes ahead without the keyboard at first; once the loop has run, it must be undone
    // completely.
    switcher->show();
    loop.runUntilIdle();
    expectClosed();
}

TEST_F(WindowSwitcherTest, AClickOnThePanelLeavesItToTheTiles) {
    openThree();
    switcher->show();
    // The first tile ends at 20 + 240 = 260 and the second starts at 270, so 265 is the middle of
    // the gap: inside the panel but on no tile.
    const Rect frame = view.panel->frame;
    // Between two tiles of the panel, in the global space.
    click(Point{frame.minX() + 265, frame.minY() + 100});
    EXPECT_TRUE(switcher->isOpen());
    // A click on a tile activates that tile, whatever is selected.
    view.click(2);
    loop.runUntilIdle();
    expectClosed();
    // Tile 2 is the third entry, Doc 1, although index 1 was selected.
    EXPECT_EQ(activatedTitle(), "Doc 1");
    // A click at no tile does nothing and keeps the panel.
    switcher->show();
    // With three tiles, 3 is the first index past the end and −1 lies before the start.
    view.click(3);
    view.click(-1);
    loop.runUntilIdle();
    EXPECT_TRUE(switcher->isOpen());
    // The one activation is still the earlier click's.
    EXPECT_EQ(coordinator.activatedWindows.size(), 1u);
}

TEST_F(WindowSwitcherTest, ActivatesWindowsOnOtherWorkspacesAndApplications) {
    addApp(1, "Editor");
    openWindow(1, "Here", Rect(0, 0, 800, 600));
    addApp(2, "Notes");
    // Kept because the window's number is needed for the expected activation below.
    const AXElement far = openWindow(2, "Far", Rect(10, 10, 800, 600), 2);
    addApp(3, "Mail", true);
    // Its application is hidden, so the coordinator is not given this window and the entry stands
    // for the application.
    openWindow(3, "", Rect(20, 20, 800, 600));
    addApp(4, "Gone");
    openWindow(4, "", Rect(30, 30, 800, 600), 2);

    switcher->show();
    // One entry of each kind, in the order of collection: a managed window, a window on another
    // workspace, then the applications.
    ASSERT_EQ(view.titles(), (std::vector<std::string>{"Here", "Other Desktop — Far", "Hidden app",
                                                       "No window on this desktop"}));
    // The loop is not run between the three clicks; their effects are compared together after the
    // single run below.
    view.click(1);
    switcher->show();
    view.click(2);
    sim.desktop.terminate(4);
    switcher->show();
    view.click(3);
    loop.runUntilIdle();

    // A window the coordinator does not manage has no id to pass, so it is named by process,
    // window number and title.
    EXPECT_EQ(coordinator.otherSpaceActivations, (std::vector<FakeCoordinator::OtherSpaceActivation>{
                                                     {2, SimWindowList::windowNumber(far), "Far"}}));
    // The hidden application is shown again, brought forward, then handed to the coordinator; the
    // ended one gets nothing.
    EXPECT_EQ(sim.applications.unhidden, std::vector<std::int32_t>{3});
    // One activation in total, for process 3, made without extra options.
    EXPECT_EQ(sim.applications.activations,
              (std::vector<SimApplicationControl::Activation>{{3, ActivationOptions::none}}));
    EXPECT_EQ(coordinator.activatedApplications, std::vector<std::int32_t>{3});
    EXPECT_FALSE(sim.desktop.app(3).hidden);
}

TEST_F(WindowSwitcherTest, OpensOnThePointersScreenWithIconsAndTheNoticeWithoutCapture) {
    sim.screens.add(screen(Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 1000)));
    // In the platform's space this is on the second screen, which spans x from 1920 to 3200 and y
    // from 0 to 1024.
    sim.pointer.position = Point{2000, 900};
    capture.granted = false;
    // Process 1 gets no icon of its own, so its tile has to show the generic one.
    icons.icons[2] = AppIcon{.name = "notes"};
    addApp(1, "A");
    addApp(2, "B");
    openWindow(1, "One", Rect(0, 0, 800, 600));
    openWindow(2, "Two", Rect(0, 0, 700, 500));
    openWindow(2, "Three", Rect(10, 10, 700, 500));

    switcher->show();
    ASSERT_TRUE(view.isOpen());
    const SwitcherPanelPlan& panel = *view.panel;
    // One row of three 240-point tiles and the notice, centred on the second screen's visible area.
    EXPECT_DOUBLE_EQ(panel.frame.midX(), 2560);
    EXPECT_DOUBLE_EQ(panel.frame.midY(), 1080 - 500);
    // Three tiles, two gaps and the margins make 720 + 20 + 40 = 780. The height is one tile of
    // 186.88, the margins and 28 for the notice.
    EXPECT_EQ(panel.frame.size, (Size{780, 196.88 - 10 + 40 + 28}));
    EXPECT_EQ(panel.notice,
              "Screen Recording is off, so thumbnails are app icons. Enable it in Settings → General.");
    // Front to back the tiles are Three, Two and One; the first two belong to process 2 and share
    // its icon.
    EXPECT_EQ(panel.tiles[0].icon.name, "notes");
    EXPECT_EQ(panel.tiles[1].icon.name, "notes");
    EXPECT_EQ(panel.tiles[2].icon.name, "application-x-executable");
    // One read per application, at the size an icon is drawn unscaled.
    EXPECT_EQ(icons.requests, (std::vector<SimAppIcons::Request>{{2, 32}, {1, 32}}));
    loop.runUntilIdle();
    // Without the permission no capture is even attempted, though all three windows are on screen.
    EXPECT_TRUE(capture.captures().empty());
}

TEST_F(WindowSwitcherTest, ThumbnailsReplaceIconsOfWindowsOnScreenAsTheyArrive) {
    addApp(1, "Editor");
    addApp(2, "Notes");
    addApp(3, "Mail");
    openWindow(1, "Shown", Rect(0, 0, 1440, 900));
    const AXElement minimized = openWindow(1, "Down", Rect(40, 40, 800, 600));
    // The minimized state is kept twice, by the desktop and by the coordinator, and both must be
    // changed to agree. This window was the last one managed, so the next line finds it at the
    // back of the list.
    sim.desktop.window(minimized).minimized = true;
    coordinator.windows.mutate([](std::vector<ManagedWindow>& list) { list.back().minimized = true; });
    openWindow(2, "Far", Rect(10, 10, 800, 600), 2);
    openWindow(3, "", Rect(20, 20, 800, 600), 2);
    // The delay keeps captures pending after the panel has opened, until the loop advances its
    // virtual time.
    capture.latency = std::chrono::milliseconds(30);

    switcher->show();
    ASSERT_EQ(view.titles(), (std::vector<std::string>{"Shown", "Minimized — Down", "Other Desktop — Far",
                                                       "No window on this desktop"}));
    loop.runUntilIdle();
    // The window on screen gets its image, 720 points wide at most; the minimized one, the one on
    // another workspace (no pixels there) and the application keep their icons.
    ASSERT_EQ(view.thumbnails.size(), 1u);
    EXPECT_EQ(view.thumbnails[0].first, 0);
    // The window is 1440 × 900, so limiting the width to 720 halves both sides.
    EXPECT_EQ(view.thumbnails[0].second.size(), (PixelSize{720, 450}));
    // Asked for were the window on screen and the one on the other workspace; the latter yielded
    // no image.
    EXPECT_EQ(capture.captures().size(), 2u);

    // Captures still running when the panel closes are dropped, also once it has opened again.
    switcher->dismiss();
    view.thumbnails.clear();
    switcher->show();
    // Running the loop after Escape lets the pending captures finish, and their results must not
    // reach a closed panel.
    press(Key::escape);
    EXPECT_TRUE(view.thumbnails.empty());
    // Two openings start captures here, but only those of the second may deliver. One thumbnail in
    // the end, not two, proves that results of the first are not taken for the new panel's.
    switcher->show();
    switcher->dismiss();
    switcher->show();
    loop.runUntilIdle();
    EXPECT_EQ(view.thumbnails.size(), 1u);
}

TEST_F(WindowSwitcherTest, AScreenHoldingOneTileKeepsTheSelectionOnIt) {
    // The visible area of 300 × 250 has room for one tile of the smallest size.
    sim.screens.rearrange({screen(Rect(0, 0, 300, 260), Rect(0, 0, 300, 250))});
    sim.pointer.position = Point{10, 10};
    openThree();
    holdOption();
    switcher->show();
    ASSERT_EQ(view.titles(), std::vector<std::string>{"Doc 3"});
    // Three windows exist, but the selection is limited to tiles that are shown, so it cannot
    // start on index 1.
    EXPECT_EQ(view.selectedTiles(), std::vector<int>{0});
    // Tab goes around within the one shown tile; without that limit, letting go would activate a
    // window the user cannot see.
    press(Key::tab, EventModifier::option);
    releaseModifiers();
    loop.runUntilIdle();
    EXPECT_EQ(activatedTitle(), "Doc 3");
}

TEST_F(WindowSwitcherTest, WithoutScreensNothingOpens) {
    // Replaces the fixture's screen with none, so there is no place to put a panel even though
    // windows exist.
    sim.screens.rearrange({});
    openThree();
    switcher->show();
    expectClosed();
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(WindowSwitcherTest, DestroyedWhileOpenItLetsGoOfEverythingAndActivatesNothingLater) {
    openThree();
    holdOption();
    switcher->show();
    press(Key::tab, EventModifier::option);
    releaseModifiers();
    // One step closes the panel and leaves the activation waiting, as in the earlier test of
    // letting go.
    ASSERT_TRUE(loop.runOnce());
    // Opened again, so that the destructor meets an open panel and a pending activation at the
    // same time.
    switcher->show();
    switcher.reset();
    // The waiting step still runs after the switcher is gone; it must neither touch the destroyed
    // object nor reach the coordinator.
    loop.runUntilIdle();
    EXPECT_TRUE(coordinator.calls.empty());
    EXPECT_EQ(events.monitorCount(), 0u);
    EXPECT_FALSE(keyboard.held());
    EXPECT_FALSE(view.isOpen());
}

} // namespace
} // namespace quillmar::testing
