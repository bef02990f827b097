// The real drag-to-snap and window switcher inside the real coordinator on the simulated desktop.

#include "models/ShortcutAction.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

struct InteractiveFeaturesTest : SimAppTest {
    SimFeatures& real = useRealFeatures();

    void send(EventType type, Point global, std::uint64_t modifiers = 0) {
        sim.eventMonitors.inject(MonitoredEvent{type, global, modifiers});
        loop.runReady();
    }
};

TEST_F(InteractiveFeaturesTest, AWindowDraggedToTheLeftEdgeLandsWhereTheOverlayShowedIt) {
    const AXElement window = openWindow(101, Rect(200, 100, 800, 600), "Notes");
    activateApp(window);
    start();
    ASSERT_TRUE(real.drag);
    ASSERT_EQ(app().windows.get().size(), 1u);

    // A press on the title strip, then the window follows the pointer to the left edge and rests there.
    const Point press{600, 120};
    const Point edge{10, 320};
    send(EventType::leftMouseDown, press);
    sim.desktop.userMove(window, Point{200 + edge.x - press.x, 100 + edge.y - press.y});
    sim.pointer.position = Point{edge.x, 900 - edge.y};
    send(EventType::leftMouseDragged, edge);
    ASSERT_TRUE(real.drag->gesture() && real.drag->gesture()->window);
    loop.runFor(1s);
    ASSERT_TRUE(real.overlay.visible);
    // The left half of the usable area with the default gap, in the platform's bottom-left space.
    EXPECT_EQ(real.overlay.visible->frame, Rect(8, 8, 708, 859));
    send(EventType::leftMouseUp, edge);
    loop.runUntilIdle();
    EXPECT_FALSE(real.overlay.visible);
    EXPECT_EQ(sim.desktop.window(window).frame, Rect(8, 33, 708, 859));
    EXPECT_EQ(app().message.get(), "Window placed.");
}

TEST_F(InteractiveFeaturesTest, TheSwitcherShortcutOpensThePanelAndLettingGoActivatesTheChosenWindow) {
    std::vector<AXElement> windows;
    for (std::int32_t pid : {101, 102, 103}) {
        windows.push_back(
            openWindow(pid, Rect(pid - 100.0, pid - 100.0, 800, 600), "Doc " + std::to_string(pid - 100)));
        activateApp(windows.back());
    }
    start();
    const Shortcut shortcut = ShortcutAction::defaults().at("switcher");

    // Holding the modifier: the shortcut opens the panel on the second window, Tab moves to the third.
    sim.pointer.modifiers = static_cast<std::uint32_t>(EventModifier::option);
    sim.hotKeys.press(shortcut.key, shortcut.modifiers);
    loop.runUntilIdle();
    ASSERT_TRUE(real.switcher.isOpen());
    EXPECT_EQ(real.switcher.titles(), (std::vector<std::string>{"Doc 3", "Doc 2", "Doc 1"}));
    sim.keyboardGrab.press(shortcut.key, EventModifier::option);
    loop.runUntilIdle();
    EXPECT_EQ(real.switcher.selectedTiles(), std::vector<int>{2});

    sim.pointer.modifiers = 0;
    sim.eventMonitors.inject(MonitoredEvent{.type = EventType::flagsChanged, .modifierFlags = 0});
    loop.runUntilIdle();
    EXPECT_FALSE(real.switcher.isOpen());
    EXPECT_FALSE(sim.keyboardGrab.held());
    EXPECT_EQ(sim.desktop.frontmost(), 101);
    EXPECT_EQ(sim.desktop.focusedWindow(101), windows.front());
}

} // namespace
} // namespace quillmar::testing
