/*
 * Each test starts the coordinator on a simulated desktop, changes the simulation, and then calls
 * the coordinator or runs the virtual loop so that the change is noticed. The results are read
 * from the published state and the features' call counters. Together the tests cover what a loss
 * of trust clears and what its return restores, which front application is remembered, and which
 * windows are recorded as detached when their display goes away.
 */
#include "app/Detachments.hpp"
#include "app/RefreshLoop.hpp"
#include "layouts/CoordinateConverter.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// Both rounds lose and regain trust in the same way; they differ only in the message on show when
// trust returns. The permission text is removed because it no longer holds, while an unrelated
// message has to survive.
TEST(Permissions, TrustLostAndRegained) {
    for (const bool permissionTextShown : {true, false}) {
        SCOPED_TRACE(permissionTextShown);
        SimApp s;
        s.sim.desktop.userFocus(s.openWindow(100, Rect(10, 40, 600, 400)));
        AppCoordinator& app = s.start();
        app.automatic = true;

        s.sim.desktop.setTrusted(false);
        // A forced refresh is already pending when the loss is noticed, so the loss has to cancel
        // it and also drop the reflow it asked for.
        app.requestRefresh(true);
        app.checkPermission();
        EXPECT_FALSE(app.automatic.get());
        EXPECT_FALSE(app.forceReflow);
        EXPECT_TRUE(app.windows->empty());
        EXPECT_FALSE(app.focused.get());
        EXPECT_EQ(s.features.drag->stops, 1);
        s.loop.runUntilIdle();
        EXPECT_FALSE(app.refreshLoop().scheduled());
        EXPECT_EQ(s.windowListReads(), 1u); // the cancelled refresh discovered nothing
        EXPECT_EQ(s.sim.desktop.observerCount(), 0u);

        app.message = permissionTextShown ? app.permissionMessage() : std::string("Window placed.");
        s.sim.desktop.setTrusted(true);
        app.checkPermission();
        s.loop.runUntilIdle();
        EXPECT_EQ(app.message.get(), permissionTextShown ? "" : "Window placed.");
        // Regained trust brings back the window list, the focus and the drag feature, but
        // automatic tiling stays off until something turns it on again.
        EXPECT_FALSE(app.automatic.get());
        EXPECT_EQ(app.windows->size(), 1u);
        EXPECT_TRUE(app.focused.get());
        EXPECT_EQ(s.features.drag->starts, 2);
    }
}

TEST_F(SimAppTest, RefusedCommandsOpenTheSettingsOncePerLossOfTrust) {
    sim.desktop.setTrusted(false);
    start();
    // Counted after the start because starting without trust already shows the settings once. Ten
    // refusals in a row then add a single showing.
    const int shows = settings.shows;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(app().requireWindowControl());
    EXPECT_EQ(settings.shows, shows + 1);
    EXPECT_EQ(app().message.get(), app().permissionMessage());

    // No permission check is called between these changes: asking for window control reads the
    // trust itself, and the success in between is what lets the next refusal show the settings
    // again.
    sim.desktop.setTrusted(true);
    EXPECT_TRUE(app().requireWindowControl());
    sim.desktop.setTrusted(false);
    EXPECT_FALSE(app().requireWindowControl());
    EXPECT_FALSE(app().requireWindowControl());
    EXPECT_EQ(settings.shows, shows + 2);
}

TEST(Permissions, TheFrontApplicationIsRememberedOnlyWhenItIsAnotherRegularOne) {
    struct Case {
        const char* name;
        std::int32_t front;
        ActivationPolicy policy;
        std::int32_t remembered;
        // False means the activation leaves both the remembered application and the refresh
        // schedule untouched.
        bool queried; // focus asked and a refresh requested
    };
    const std::vector<Case> cases{
        {"another application", 200, ActivationPolicy::regular, 200, true},
        {"the same application", 100, ActivationPolicy::regular, 100, true},
        {"this program", 1, ActivationPolicy::regular, 100, false},
        {"an accessory application", 300, ActivationPolicy::accessory, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp s;
        const AXElement first = s.openWindow(100, Rect(10, 40, 600, 400));
        s.sim.desktop.userFocus(first);
        s.start();
        s.addApp(c.front, c.policy);
        const AXElement front =
            c.front == 100 ? first
                           : s.sim.desktop.openWindow(c.front, SimWindow{.frame = Rect(0, 30, 300, 300)});
        const auto focused = s.app().focused.get();
        // Read after the start, so that only the focus queries caused by the activation count.
        const auto reads = s.focusReads();

        s.activateApp(front);
        // Only the work that is ready runs here. Running until idle would also carry out the
        // debounced refresh, and the check that it is scheduled would fail.
        s.loop.runReady();
        const bool queried = s.focusReads() > reads;
        EXPECT_EQ(s.app().externalApp->pid, c.remembered);
        EXPECT_EQ(queried, c.queried);
        EXPECT_EQ(s.app().refreshLoop().scheduled(), c.queried);
        if (c.front == 100) {
            EXPECT_TRUE(focused && s.app().focused.get() && s.app().focused.get()->id == focused->id);
        }
    }
}

TEST_F(SimAppTest, UnpluggedDisplaysDetachTheirWindowsOnce) {
    sim.screens.add(screen(2, Rect(1440, 0, 1000, 800)));
    sim.screens.add(screen(3, Rect(2440, 0, 1000, 800)));
    openWindow(100, Rect(1500, 100, 400, 300));
    openWindow(200, Rect(2500, 200, 500, 400));
    openWindow(300, Rect(100, 100, 400, 300));
    start();
    const auto displayOf = [&](std::string id) {
        for (const DisplayInfo& display : app().displays.get())
            if (display.id == id)
                return display;
        return DisplayInfo{};
    };
    // Copied while all the displays are connected, because the expected detachments are normalized
    // against the usable area of a display that is gone by then.
    const DisplayInfo second = displayOf("2");
    const DisplayInfo third = displayOf("3");
    const auto idOf = [&](std::int32_t pid) {
        for (const ManagedWindow& window : app().windows.get())
            if (window.id.pid == pid)
                return window.id;
        return WindowID{};
    };
    const WindowID onSecond = idOf(100);
    const WindowID onThird = idOf(200);

    // The argument is a position in the list of screens, not an identifier: position 2 holds
    // display 3. After that, position 1 holds display 2. The window on the first display never
    // gets an entry.
    sim.screens.remove(2);
    loop.runUntilIdle();
    ASSERT_EQ(app().detachments().entries().size(), 1u);
    EXPECT_EQ(app().detachments().entries().at(onThird),
              (AppCoordinator::Detachment{
                  "3", CoordinateConverter::normalize(Rect(2500, 200, 500, 400), third.usable)}));

    // The second unplug records the second display's window and leaves the first entry as it was.
    sim.screens.remove(1);
    loop.runUntilIdle();
    ASSERT_EQ(app().detachments().entries().size(), 2u);
    EXPECT_EQ(app().detachments().entries().at(onThird).display, "3");
    EXPECT_EQ(app().detachments().entries().at(onSecond),
              (AppCoordinator::Detachment{
                  "2", CoordinateConverter::normalize(Rect(1500, 100, 400, 300), second.usable)}));
}

TEST_F(SimAppTest, ADisplayWithoutUsableAreaDetachesNothing) {
    // All of this screen is bar: its usable rectangle has no height.
    sim.screens.add(screen(2, Rect(1440, 0, 1000, 25)));
    openWindow(100, Rect(1500, 0, 400, 20));
    start();
    // Makes sure the window does belong to the display about to go. Otherwise the empty result
    // would prove nothing about an area without height, against which no position can be
    // normalized.
    ASSERT_EQ(app().windows->front().display, "2");
    sim.screens.remove(1);
    loop.runUntilIdle();
    EXPECT_TRUE(app().detachments().entries().empty());
}

} // namespace
} // namespace quillmar::testing
