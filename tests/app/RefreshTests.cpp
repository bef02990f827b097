/*
 * Repeats the refresh rules through the whole coordinator, where being busy and a held drag are
 * real states. Discoveries are counted by how often the window list is read, and focus queries by
 * a count of their own. The fixture has one application with one focused window, so a discovery
 * costs one read until a test adds another application. Requests wait for a delay, which lets a
 * test look at what is scheduled before it runs the loop to the end.
 */
#include "app/RefreshLoop.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

struct Refresh : SimAppTest {
    AXElement window;
    void SetUp() override {
        window = openWindow(100, Rect(10, 40, 600, 400));
        sim.desktop.userFocus(window);
        start();
        // The start makes a discovery of its own. The totals in the tests include this read, so
        // one further discovery gives 2.
        ASSERT_EQ(windowListReads(), 1u);
    }
};

TEST_F(Refresh, RequestsWithinTheDelayMakeOneDiscovery) {
    for (int i = 0; i < 10; ++i) {
        app().requestRefresh(i == 4);
        loop.runFor(14ms);
    }
    EXPECT_TRUE(app().forceReflow);
    loop.runUntilIdle();
    EXPECT_EQ(windowListReads(), 2u);
    EXPECT_FALSE(app().forceReflow);
    EXPECT_FALSE(app().refreshLoop().scheduled());
}

TEST_F(Refresh, ARequestDuringDiscoveryMakesExactlyOneMore) {
    bool first = true;
    sim.desktop.setCallHook([&](const SimCall& call) {
        // The exchange lets only the first read ask again; otherwise each discovery would request
        // the next and the loop would never become idle.
        if (call.name == AXName::windows && std::exchange(first, false))
            for (int i = 0; i < 3; ++i)
                app().requestRefresh(false);
    });
    app().requestRefresh(false);
    loop.runUntilIdle();
    EXPECT_EQ(windowListReads(), 1u + 2u);
}

TEST_F(Refresh, BusyAndAHeldDragDefer) {
    app().busy = true;
    app().requestRefresh(true);
    EXPECT_FALSE(app().refreshLoop().scheduled());
    loop.runFor(1s);
    app().busy = false;
    app().requestRefresh(false); // as the end of a placement does
    // The request made while busy was put off but its reflow was kept, and the plain request after
    // it does not clear it.
    EXPECT_TRUE(app().forceReflow);
    loop.runUntilIdle();
    EXPECT_EQ(windowListReads(), 2u);

    // A drag holds the refresh back only while the monitor and the platform's button state agree,
    // so both are set.
    features.drag->isPressed = true;
    sim.pointer.buttons = MouseButton::left;
    app().requestRefresh(false);
    EXPECT_FALSE(app().refreshLoop().scheduled());
    // The monitor missed the mouse-up: the platform's button state lets the refresh go.
    sim.pointer.buttons = 0;
    app().requestRefresh(false);
    EXPECT_TRUE(app().refreshLoop().scheduled());
}

TEST_F(Refresh, ADiscoveryDuringADisplayChangeIsDropped) {
    // The coordinator has not seen this second window yet. Had the dropped discovery been applied,
    // the list would hold two windows at the end, not one.
    sim.desktop.openWindow(100, SimWindow{.frame = Rect(50, 50, 300, 300)});
    sim.desktop.setCallHook([&](const SimCall& call) {
        if (call.name == AXName::windows)
            app().displays = std::vector<DisplayInfo>{};
    });
    app().requestRefresh(false);
    loop.runUntilIdle();
    EXPECT_EQ(windowListReads(), 2u);
    EXPECT_EQ(app().windows->size(), 1u);
}

TEST_F(Refresh, ChangesRouteToTheFocusQueryOrARefresh) {
    const AXElement other = openWindow(200, Rect(700, 40, 300, 300));
    app().requestRefresh(false);
    loop.runUntilIdle();
    struct Case {
        const char* name;
        AXElement sender;
        std::string_view notification;
        bool queries, refreshes;
    };
    const AXElement application = sim.desktop.addApplication(SimApplication{.pid = 100});
    const AXElement otherApplication = sim.desktop.addApplication(SimApplication{.pid = 200});
    const std::vector<Case> cases{
        {"focus change of the front application", application, AXName::focusedWindowChanged, true, false},
        {"main window change of the front application", application, AXName::mainWindowChanged, true, false},
        {"focus change of another application", otherApplication, AXName::focusedWindowChanged, false, false},
        {"a move", other, AXName::moved, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reads = focusReads();
        sim.desktop.post(c.sender, c.notification);
        // One millisecond is enough for a focus query to go out, but too short for the refresh
        // delay, so a requested refresh can still be seen as scheduled.
        loop.runFor(1ms);
        EXPECT_EQ(focusReads() > reads, c.queries);
        EXPECT_EQ(app().refreshLoop().scheduled(), c.refreshes);
        // Finishes what this case began, so that nothing scheduled carries over into the next one.
        loop.runUntilIdle();
    }
}

TEST(Applications, OnlyOtherRegularApplicationsWithABundleAreDiscovered) {
    SimApp s;
    AppCoordinator& app = s.make();
    struct Case {
        const char* name;
        RunningApplication application;
        std::optional<RunningApp> identified;
    };
    // The bundle identifier is required and also stands in for a missing name. In the simulation
    // this program runs as process 1, which is why that entry is refused although its bundle and
    // name are fine.
    const std::vector<Case> cases{
        {"regular", {100, "b.x", "X", true}, RunningApp{100, "X", "b.x", true}},
        {"without a name", {100, "b.x", std::nullopt}, RunningApp{100, "b.x", "b.x", false}},
        {"without a bundle", {100, std::nullopt, "X"}, std::nullopt},
        {"terminated", {100, "b.x", "X", false, true}, std::nullopt},
        {"this program", {1, "b.x", "X"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.identify(c.application), c.identified) << c.name;

    s.addApp(100);
    s.addApp(200, ActivationPolicy::accessory);
    s.addApp(300, ActivationPolicy::prohibited);
    s.addApp(400);
    const auto listed = app.applications();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].pid, 100);
    EXPECT_EQ(listed[1].pid, 400);
    // Of the two listed applications, 100 is passed as having windows, which leaves 400.
    EXPECT_EQ(app.applicationsWithoutWindows({100}).size(), 1u);
}

} // namespace
} // namespace quillmar::testing
