/*
 * Checks how the coordinator keeps its records in step with displays and windows that come and go.
 * A window whose display is removed is moved once, and a detachment entry keeps its way back until
 * the display returns or the user places the window by hand. Groups lose closed windows at a
 * refresh, while saved groups stay even when empty. The window tests change the simulated desktop
 * first and then run the loop or a refresh, since the results appear only after that.
 */
#include "PlacementFixture.hpp"
#include "app/CoordinatorWorkspaces.hpp"

#include "app/Detachments.hpp"
#include "layouts/CoordinateConverter.hpp"
#include "services/SettingsStore.hpp"

namespace quillmar::testing {
namespace {

struct Recovery : PlacementTest {};

TEST_F(Recovery, StrandedWindowsMoveOnceAndGoBackWhenTheirDisplayReturns) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    const AXElement window = open(100, Rect(1540, 100, 600, 400), "w");
    begin();
    // Copied now, because the list of displays changes when the display goes, and the expected
    // frame needs this rectangle later.
    const Rect oldUsable = app().displays.get()[1].usable;

    sim.screens.remove(1);
    // The window spans 1540 to 2140. With 1440 as the right edge it is pushed back to 1440 - 600 =
    // 840 and keeps its size and its y.
    loop.runUntilIdle();
    // No display shows it: fitted once into the one it lies nearest to.
    EXPECT_EQ(frame(window), Rect(840, 100, 600, 400));
    sim.desktop.userMove(window, Point{3000, 100});
    refresh(true);
    EXPECT_EQ(frame(window).origin, (Point{3000, 100})) << "not again until the displays change";

    // Back at another resolution: the same fractions of its new usable rectangle.
    sim.screens.add(screen(2, Rect(1440, 0, 1920, 1080)));
    loop.runUntilIdle();
    const Rect newUsable = app().displays.get()[1].usable;
    // With equal rectangles the fractions would give back the old frame, and the check below could
    // not tell scaling from plain restoring.
    ASSERT_NE(newUsable, oldUsable);
    EXPECT_EQ(frame(window),
              CoordinateConverter::denormalize(
                  CoordinateConverter::normalize(Rect(1540, 100, 600, 400), oldUsable), newUsable));
    EXPECT_TRUE(app().detachments().entries().empty());
}

TEST_F(Recovery, AManualPlacementEndsTheDetachment) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    const AXElement window = open(100, Rect(1540, 100, 600, 400), "w");
    sim.desktop.userFocus(window);
    begin();
    const WindowID id = snapshot("w").id;
    sim.screens.remove(1);
    loop.runUntilIdle();
    ASSERT_TRUE(app().detachments().entries().contains(id)) << "relocating keeps the way back";
    // The snap acts on the focused window, so the window had to get the focus beforehand.
    app().snap(Snap::left);
    loop.runUntilIdle();
    EXPECT_FALSE(app().detachments().entries().contains(id));
}

TEST(StartupWorkspace, IsTakenOnceWhenItExists) {
    for (const bool exists : {true, false}) {
        SimApp s;
        Preferences stored;
        const UUID id = UUID::random();
        stored.restoreAtLaunch = true;
        stored.defaultWorkspace = id;
        // Without the workspace the stored id leads nowhere and is still waiting after the start;
        // with it, the start has used it up.
        if (exists)
            stored.workspaces = {Workspace{.id = id, .name = "Desk"}};
        SettingsStore(s.sim.defaults, s.sim.log).save(stored);
        s.start();
        EXPECT_EQ(s.coordinator->workspaces().startupWorkspace().has_value(), !exists);
    }
}

struct Groups : PlacementTest {};

TEST_F(Groups, FollowTheWindowList) {
    const AXElement a = open(100, Rect(10, 40, 300, 300), "a");
    const AXElement b = open(200, Rect(20, 40, 300, 300), "b");
    open(300, Rect(30, 40, 300, 300), "c");
    begin();
    const WindowID ida = id("a"), idb = id("b"), idc = id("c");
    const UUID stack = UUID::random();
    // Only a and b have an original frame, so closing a must leave exactly one, that of b.
    app().groups = std::vector<WindowGroup>{
        WindowGroup{stack, "Stack", {ida, idb, idc}, {{ida, Rect(1, 1, 1, 1)}, {idb, Rect(2, 2, 2, 2)}}}};
    app().activeGroup = stack;

    // Hidden: still a member. Closed: gone from members and frames.
    sim.desktop.app(300).hidden = true;
    sim.desktop.userClose(a);
    refresh();
    ASSERT_EQ(app().groups->size(), 1u);
    EXPECT_EQ(app().groups.get()[0].members, (std::vector<WindowID>{idb, idc}));
    EXPECT_EQ(app().groups.get()[0].originalFrames.size(), 1u);

    sim.desktop.userClose(b);
    sim.desktop.terminate(300);
    refresh();
    EXPECT_TRUE(app().groups->empty());
    EXPECT_FALSE(app().activeGroup.get());
}

TEST_F(Groups, SavedGroupsStayAndFillUp) {
    begin();
    const UUID saved = UUID::random();
    const WindowAssignment mail{"test.app100", "Inbox", std::nullopt, "1", Rect(0, 0, 0.5, 0.5)};
    app().updatePreferences([&](Preferences& p) {
        p.namedGroups = std::vector<SavedGroup>{SavedGroup{saved, "Mail", {mail}},
                                                SavedGroup{UUID::random(), "Also", {mail}}};
    });
    refresh();
    ASSERT_EQ(app().groups->size(), 2u);
    EXPECT_TRUE(app().groups.get()[0].members.empty());

    open(100, Rect(10, 40, 300, 300), "Inbox");
    refresh();
    // The second refresh finds the window already a member and must not add it again.
    refresh();
    for (const WindowGroup& group : app().groups.get())
        EXPECT_EQ(group.members, std::vector<WindowID>{id("Inbox")})
            << group.name << ": once, in both groups";
}

} // namespace
} // namespace quillmar::testing
