#include "PlacementFixture.hpp"

#include "app/Detachments.hpp"
#include "layouts/CoordinateConverter.hpp"

namespace quillmar::testing {
namespace {

// Three windows on a second display that goes away and comes back, while batches place onto it.
struct DisplayFlap : PlacementTest {
    static constexpr Rect second{1440, 0, 1440, 900};
    std::vector<AXElement> elements;

    void openOnSecond(bool automatic) {
        sim.screens.add(screen(2, second));
        for (int i = 0; i < 3; ++i)
            elements.push_back(open(100 + i, Rect(1500.0 + 400 * i, 100, 350, 300), "w" + std::to_string(i)));
        begin();
        if (automatic) {
            app().toggleTiling();
            loop.runUntilIdle();
        }
    }

    void plug() {
        sim.screens.add(screen(2, second));
        loop.runUntilIdle();
    }

    // The second display goes at the first position write of the next batch: after its first window
    // moved, before the others.
    void unplugAtFirstWrite() {
        sim.desktop.setCallHook([this, done = std::make_shared<bool>(false)](const SimCall& call) {
            if (!*done && call.kind == SimCallKind::write && call.name == AXName::position) {
                *done = true;
                sim.screens.remove(1);
            }
        });
    }

    std::optional<std::string> displayOf(AXElement window) {
        const auto display = CoordinateConverter::display(frame(window), app().displays.get());
        return display ? std::optional<std::string>(display->id) : std::nullopt;
    }

    // Every window shows on a connected display and still goes back to the second one.
    void expectShownAndWaiting() {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Rect shown = frame(elements[i]);
            const auto& displays = app().displays.get();
            EXPECT_TRUE(
                std::any_of(displays.begin(), displays.end(),
                            [&](const DisplayInfo& display) { return shown.intersects(display.usable); }))
                << "w" << i << " at " << shown.minX() << "," << shown.minY();
            const auto entry = app().detachments().entries().find(id("w" + std::to_string(i)));
            EXPECT_TRUE(entry != app().detachments().entries().end() && entry->second.display == "2")
                << "w" << i;
        }
    }
};

TEST_F(DisplayFlap, NoWindowIsLeftOffEveryDisplay) {
    enum class During { nothing, recovery, customLayout };
    struct Case {
        const char* name;
        During during;
        bool automatic;
        // The banner of a layout that reached one window before its display went.
        const char* message;
    };
    const Case cases[] = {
        {"no batch runs", During::nothing, false, ""},
        {"the recovery batch", During::recovery, false, ""},
        {"the recovery batch, tiling on", During::recovery, true, ""},
        {"a custom layout", During::customLayout, false,
         "Changed 1 window. 0 of 3 reached the requested frame."},
        {"a custom layout, tiling on", During::customLayout, true,
         "Changed 1 window. 0 of 3 reached the requested frame."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh coordinator over a desktop without the windows and the display of the case before.
        coordinator.reset();
        for (const AXElement element : elements)
            sim.desktop.userClose(element);
        elements.clear();
        if (sim.screens.screens().size() > 1)
            sim.screens.remove(1);
        loop.runUntilIdle();
        openOnSecond(c.automatic);
        app().message = std::string();

        switch (c.during) {
        case During::nothing:
            sim.screens.remove(1);
            loop.runUntilIdle();
            break;
        case During::recovery:
            sim.screens.remove(1);
            loop.runUntilIdle();
            // It comes back, and goes again while its windows are being put back.
            unplugAtFirstWrite();
            plug();
            break;
        case During::customLayout: {
            std::vector<Zone> zones;
            for (int i = 0; i < 3; ++i)
                zones.push_back(Zone::make(Rect(i / 3.0, 0, 1 / 3.0, 1)));
            unplugAtFirstWrite();
            app().applyCustom(CustomLayout::make("Columns", "2", std::move(zones), 10, 20));
            loop.runUntilIdle();
            break;
        }
        }
        sim.desktop.setCallHook({});
        ASSERT_EQ(app().displays->size(), 1u);
        expectShownAndWaiting();
        EXPECT_EQ(app().message.get(), c.message);

        plug();
        for (std::size_t i = 0; i < elements.size(); ++i)
            EXPECT_EQ(displayOf(elements[i]), "2") << "w" << i << " goes back";
        EXPECT_TRUE(app().detachments().entries().empty());
    }
}

TEST_F(PlacementTest, ASplitOrJoinIsNoUnplugAndIsTiledAgain) {
    for (int i = 0; i < 4; ++i)
        open(100 + i, Rect(100.0 + 300 * i, 100, 300, 300), "w" + std::to_string(i));
    begin();
    app().toggleTiling();
    loop.runUntilIdle();
    // Each window within the usable rectangle of one display: none straddles a boundary.
    const auto tiledPerDisplay = [&] {
        for (const ManagedWindow& window : app().windows.get()) {
            const auto& displays = app().displays.get();
            const bool within =
                std::any_of(displays.begin(), displays.end(), [&](const DisplayInfo& display) {
                    return display.usable.intersection(window.frame) == window.frame;
                });
            if (!within)
                return false;
        }
        return true;
    };
    const auto noneWaits = [&] {
        const auto& entries = app().detachments().entries();
        return std::none_of(entries.begin(), entries.end(),
                            [](const auto& entry) { return entry.second.waiting(); });
    };
    // Uneven halves, as RandR monitors set one after the other: the first takes the output over (a
    // display of its own id, as if the right part had gone), the second adds the rest.
    for (const bool inSteps : {false, true}) {
        SCOPED_TRACE(inSteps ? "in steps" : "at once");
        if (inSteps) {
            sim.screens.rearrange({screen(3, Rect(0, 0, 1000, 900))});
            loop.runUntilIdle();
        }
        sim.screens.rearrange({screen(3, Rect(0, 0, 1000, 900)), screen(4, Rect(1000, 0, 440, 900))});
        loop.runUntilIdle();
        ASSERT_EQ(app().displays->size(), 2u);
        EXPECT_TRUE(noneWaits()) << "every window is still shown";
        EXPECT_TRUE(tiledPerDisplay());

        if (inSteps) {
            sim.screens.rearrange({screen(4, Rect(1000, 0, 440, 900))});
            loop.runUntilIdle();
        }
        sim.screens.rearrange({screen(5, Rect(0, 0, 1440, 900))});
        loop.runUntilIdle();
        EXPECT_TRUE(noneWaits());
        EXPECT_TRUE(tiledPerDisplay());
        EXPECT_EQ(app().windows->size(), 4u);
    }
}

// The display a snap puts the window onto goes while the window settles there: it did not land where the
// user put it, so it still goes back to the display it waits for.
TEST_F(PlacementTest, AManualPlacementOntoADisplayThatWentKeepsTheWayBack) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    sim.screens.add(screen(3, Rect(2880, 0, 1440, 900)));
    const AXElement window = open(100, Rect(2980, 100, 600, 400), "w");
    sim.desktop.userFocus(window);
    begin();
    sim.screens.remove(2);
    loop.runUntilIdle();
    ASSERT_EQ(app().detachments().entries().at(id("w")).display, "3");
    ASSERT_GE(frame(window).minX(), 1440.0) << "moved onto the second display meanwhile";

    sim.desktop.setCallHook([this](const SimCall& call) {
        if (call.kind == SimCallKind::write && call.name == AXName::position) {
            sim.desktop.setCallHook({});
            sim.screens.remove(1);
        }
    });
    app().snap(Snap::left);
    loop.runUntilIdle();
    ASSERT_EQ(app().displays->size(), 1u);
    ASSERT_TRUE(app().detachments().entries().contains(id("w")));
    EXPECT_EQ(app().detachments().entries().at(id("w")).display, "3");

    sim.screens.add(screen(3, Rect(2880, 0, 1440, 900)));
    loop.runUntilIdle();
    EXPECT_GE(frame(window).minX(), 2880.0) << "back on its own display";
}

// A display goes and comes back while the batch that brings windows home to it runs: the batch saw a
// change, so a window it skipped meanwhile still goes home afterwards.
TEST_F(PlacementTest, ADisplayThatGoesAndComesBackWithinABatchIsAChange) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    sim.screens.add(screen(3, Rect(-1440, 0, 1440, 900)));
    const AXElement first = open(100, Rect(1540, 100, 400, 300), "first");
    const AXElement skipped = open(101, Rect(1990, 100, 400, 300), "skipped");
    // Taller than the first display: moved there, it is resized and given time to settle.
    open(102, Rect(-1340, 100, 400, 1000), "left");
    begin();
    sim.screens.remove(1);
    loop.runUntilIdle();
    ASSERT_LT(frame(skipped).minX(), 1440.0) << "moved onto the first display meanwhile";

    // The second display returns, larger, as the third goes: the batch brings two windows home to the
    // second, each resized, and moves the third display's window onto the first. The second display goes
    // at the first window's write, so the next one is skipped, and is back by the last one's.
    const ScreenDescription second = screen(2, Rect(1440, 0, 1920, 1080));
    int writes = 0;
    sim.desktop.setCallHook([&](const SimCall& call) {
        if (call.kind != SimCallKind::write || call.name != AXName::position)
            return;
        if (++writes == 1) {
            sim.screens.remove(1);
        } else {
            sim.desktop.setCallHook({});
            sim.screens.add(second);
        }
    });
    sim.screens.rearrange({screen(1, Rect(0, 0, 1440, 900)), second});
    loop.runUntilIdle();
    ASSERT_EQ(writes, 2);
    ASSERT_EQ(app().displays->size(), 2u);
    EXPECT_GE(frame(first).minX(), 1440.0);
    EXPECT_GE(frame(skipped).minX(), 1440.0) << "home after the batch";
}

// An external monitor unplugged as the laptop panel comes up at its place, at least as large: its
// windows live on the panel meanwhile, and go home when the monitor comes back.
TEST_F(PlacementTest, ADisplayReplacedInPlaceGetsItsWindowsBackWhenItReturns) {
    std::vector<AXElement> windows;
    for (int i = 0; i < 3; ++i)
        windows.push_back(open(100 + i, Rect(100.0 + 300 * i, 100, 300, 300), "w" + std::to_string(i)));
    begin();
    app().toggleTiling();
    loop.runUntilIdle();
    std::vector<Rect> onMonitor;
    for (const AXElement window : windows)
        onMonitor.push_back(frame(window));

    sim.screens.rearrange({screen(2, Rect(0, 0, 1920, 1080))});
    loop.runUntilIdle();
    const Rect panel = app().displays->front().usable;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_FALSE(app().detachments().waiting(id("w" + std::to_string(i)))) << "w" << i;
        EXPECT_NE(frame(windows[i]), onMonitor[i]) << "w" << i << " is tiled on the panel";
        EXPECT_EQ(panel.intersection(frame(windows[i])), frame(windows[i])) << "w" << i;
    }
    // Put where the user wants it meanwhile: it stays on the panel.
    sim.desktop.userFocus(windows[2]);
    app().snap(Snap::left);
    loop.runUntilIdle();

    sim.screens.rearrange({screen(2, Rect(0, 0, 1920, 1080)), screen(1, Rect(1920, 0, 1440, 900))});
    loop.runUntilIdle();
    const auto displayOf = [&](AXElement window) {
        const auto display = CoordinateConverter::display(frame(window), app().displays.get());
        return display ? display->id : std::string();
    };
    EXPECT_EQ(displayOf(windows[0]), "1");
    EXPECT_EQ(displayOf(windows[1]), "1");
    EXPECT_EQ(displayOf(windows[2]), "2");
    EXPECT_TRUE(app().detachments().entries().empty());
}

} // namespace
} // namespace quillmar::testing
