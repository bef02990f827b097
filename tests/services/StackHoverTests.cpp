/*
 * Checks how stack hovering keeps its groups of overlapping windows and what depends on them.
 * Placement results together with stack descriptions create groups; later placements and the live
 * window list take members out, and a group without two overlapping members is dropped. Event
 * monitoring and the set of windows watched for capture follow the groups, so the tests look at
 * these after the groups change. Only the capture test opens simulated windows; the others hand in
 * made-up results.
 */
#include "services/StackHoverFixture.hpp"

#include <set>

namespace quillmar::testing {
namespace {

// The UUID is the same for all of these members, so the process identifier alone tells them apart,
// and a set of `pids` can stand for a group.
WindowID member(std::int32_t n) {
    return WindowID{n, UUID()};
}

std::set<std::int32_t> pids(const StackHover::Stack& group) {
    std::set<std::int32_t> found;
    for (const auto& entry : group.frames)
        found.insert(entry.first.pid);
    return found;
}

FrameResult result(std::int32_t n, Rect after) {
    return FrameResult{member(n), after, after, true};
}

// A member may be named here without having a result, which one of the placement cases relies on.
StackPlacement stackOf(std::vector<std::int32_t> members) {
    StackPlacement stack{
        {}, Rect(0, 25, 1440, 875), TilingEngine::StackStyle::desktop, StackRevealMode::top, false};
    for (const auto n : members)
        stack.windows.push_back(member(n));
    return stack;
}

// Overlapping needs a shared area: a window at y 44 shares 56 points of height with the first,
// while one at y 100 only touches it. In the case without a result, window 3 overlaps 1 but is not
// in the stack, and 2 has no frame, so 1 is left alone. The later result moves 2 to x 500, away
// from 1.
TEST_F(StackHoverTest, PlacedKeepsStacksOfAtLeastTwoOverlappingMembers) {
    struct Case {
        const char* name;
        std::vector<FrameResult> results;
        std::vector<std::int32_t> stacked;
        std::vector<std::set<std::int32_t>> groups;
    };
    const Case cases[] = {
        {"no results", {}, {1, 2}, {}},
        {"two overlapping",
         {result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 44, 100, 100))},
         {1, 2},
         {{1, 2}}},
        {"touching along an edge",
         {result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 100, 100, 100))},
         {1, 2},
         {}},
        {"touching at a corner",
         {result(1, Rect(0, 0, 100, 100)), result(2, Rect(100, 100, 50, 50))},
         {1, 2},
         {}},
        {"a third beside the others",
         {result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 44, 100, 100)),
          result(3, Rect(300, 0, 100, 100))},
         {1, 2, 3},
         {{1, 2}}},
        {"a stacked window without a result",
         {result(1, Rect(0, 0, 100, 100)), result(3, Rect(0, 10, 100, 100))},
         {1, 2},
         {}},
        {"a later result wins",
         {result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 44, 100, 100)),
          result(2, Rect(500, 0, 100, 100))},
         {1, 2},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases use the same process identifiers, so a group left over from one could mix with
        // the next.
        hover.reset();
        hover.placed(c.results, {stackOf(c.stacked)});
        std::vector<std::set<std::int32_t>> groups;
        for (const auto& group : hover.groups())
            groups.push_back(pids(group));
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(hover.isMonitoring(), !c.groups.empty());
        EXPECT_EQ(events.monitorCount(), c.groups.empty() ? 0u : 1u);
    }
}

// Window 1 ends at y 100, 2 spans 80 to 180 and 3 starts at 160. Removing 2 therefore breaks the
// only link, and the whole group goes although 1 and 3 were not placed again.
TEST_F(StackHoverTest, PlacingMembersAgainTakesThemOutAndDropsWhatNoLongerOverlaps) {
    // A chain: 1 overlaps 2, 2 overlaps 3, 1 and 3 only through 2.
    hover.placed({result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 80, 100, 100)),
                  result(3, Rect(0, 160, 100, 100))},
                 {stackOf({1, 2, 3})});
    // Windows 1 to 3 are not among these results, so their group stays, even though the new frames
    // overlap theirs.
    hover.placed({result(4, Rect(0, 0, 100, 100)), result(5, Rect(0, 50, 100, 100))}, {stackOf({4, 5})});
    ASSERT_EQ(hover.groups().size(), 2u);

    hover.placed({result(2, Rect(800, 0, 100, 100))}, {});
    ASSERT_EQ(hover.groups().size(), 1u) << "1 and 3 do not overlap without 2";
    EXPECT_EQ(pids(hover.groups()[0]), (std::set<std::int32_t>{4, 5}));

    // Window 4 is now alone, so the last group goes and the monitor with it.
    hover.placed({result(5, Rect(0, 50, 100, 100))}, {});
    EXPECT_TRUE(hover.groups().empty()) << "a snapped member leaves its stack even where it was";
    EXPECT_FALSE(hover.isMonitoring());
    EXPECT_EQ(events.monitorCount(), 0u);
}

// Windows 1 and 3 overlap by 12 points, from y 88 to 100, so the group survives when 2 leaves and
// each case can look at 2 alone. A moved member stays while it still overlaps, and its new frame
// replaces the stored one.
TEST_F(StackHoverTest, ReconcileFollowsTheLiveWindows) {
    struct Case {
        const char* name;
        std::function<void(ManagedWindow&)> change;
        std::set<std::int32_t> members;
        Rect frameOf2;
    };
    const Case cases[] = {
        {"unchanged", [](ManagedWindow&) {}, {1, 2, 3}, Rect(0, 44, 100, 100)},
        {"minimized", [](ManagedWindow& w) { w.minimized = true; }, {1, 3}, {}},
        {"full screen", [](ManagedWindow& w) { w.fullScreen = true; }, {1, 3}, {}},
        {"no longer movable", [](ManagedWindow& w) { w.movable = false; }, {1, 3}, {}},
        {"moved, still overlapping",
         [](ManagedWindow& w) { w.frame = Rect(20, 60, 100, 100); },
         {1, 2, 3},
         Rect(20, 60, 100, 100)},
        {"moved away", [](ManagedWindow& w) { w.frame = Rect(600, 0, 100, 100); }, {1, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hover.reset();
        hover.placed({result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 44, 100, 100)),
                      result(3, Rect(0, 88, 100, 100))},
                     {stackOf({1, 2, 3})});
        // The live list starts as an exact copy of the group, so the change to window 2 is the
        // only difference that reconciling can find.
        std::vector<ManagedWindow> live;
        for (const auto& [id, frame] : hover.groups()[0].frames)
            live.push_back(ManagedWindow{.id = id, .frame = frame, .movable = true});
        for (ManagedWindow& window : live)
            if (window.id.pid == 2)
                c.change(window);
        hover.reconcile(live);
        ASSERT_EQ(hover.groups().size(), 1u);
        EXPECT_EQ(pids(hover.groups()[0]), c.members);
        if (c.members.contains(2)) {
            EXPECT_EQ(hover.groups()[0].frames.at(member(2)), c.frameOf2);
        }
    }

    hover.reconcile({});
    EXPECT_TRUE(hover.groups().empty()) << "members that vanished drop out";
    EXPECT_FALSE(hover.isMonitoring());
}

// Calling `updateMonitoring` again must not add a second monitor, and without groups it must not
// add one at all.
TEST_F(StackHoverTest, MonitorsOnlyWhileThereAreGroupsAndOnlyOnce) {
    hover.updateMonitoring();
    EXPECT_EQ(events.monitorCount(), 0u);
    hover.placed({result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 44, 100, 100))}, {stackOf({1, 2})});
    hover.updateMonitoring();
    hover.updateMonitoring();
    EXPECT_EQ(events.monitorCount(), 1u);
    EXPECT_EQ(events.watching(EventType::rightMouseUp), 0u);
    EXPECT_EQ(events.watching(EventType::scrollWheel), 1u);

    // The coordinator's reset.
    hover.clearGroups();
    hover.dismiss();
    // Comes after the groups are cleared, because it goes by whether any are left.
    hover.updateMonitoring();
    EXPECT_EQ(events.monitorCount(), 0u);
    EXPECT_FALSE(hover.isMonitoring());

    // Stays set to the end of the test, so this step has to come last. The monitoring state
    // follows the groups and not the success of installing a monitor.
    events.refuse = true;
    hover.placed({result(1, Rect(0, 0, 100, 100)), result(2, Rect(0, 44, 100, 100))}, {stackOf({1, 2})});
    EXPECT_TRUE(hover.isMonitoring()) << "the pointer tick still drives hovering";
}

// One watch covers the members of both stacks. Placing `second[1]` by itself takes it out of its
// stack and leaves `second[0]` alone, so that group is dropped and both window numbers leave the
// watched set, although only one window was placed.
TEST_F(StackHoverTest, KeepsTheMembersWindowsWatchedForCapture) {
    const auto first = openWindows(10, {Rect(100, 100, 600, 400), Rect(100, 144, 600, 400)});
    const auto second = openWindows(11, {Rect(800, 100, 400, 300), Rect(800, 144, 400, 300)});
    placeStack(first, Rect(0, 25, 1440, 875));
    placeStack(second, Rect(0, 25, 1440, 875));
    EXPECT_EQ(capture.watched(), (std::set<std::uint32_t>{first[0].number, first[1].number, second[0].number,
                                                          second[1].number}));

    hover.placed({FrameResult{second[1].id(), {}, Rect(800, 144, 400, 300), true}}, {});
    EXPECT_EQ(capture.watched(), (std::set<std::uint32_t>{first[0].number, first[1].number}));
    EXPECT_EQ(capture.watchTokens(), 1u);
    hover.reset();
    EXPECT_TRUE(capture.watched().empty());
}

} // namespace
} // namespace quillmar::testing
