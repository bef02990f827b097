/*
 * Checks the planning functions that turn windows, displays and settings into frame requests,
 * without moving a real window. The lower-level pieces come first: insetting an area, pairing
 * windows with tiles, snap frames and carrying a frame from one display to another. The recovery
 * and rule plans then combine such results, and their tests also check the bookkeeping returned
 * beside the requests, which says who was returned, relocated, satisfied or placed by which rule.
 * Feeding that bookkeeping back in is what keeps a plan from acting twice on the same window. The
 * tests share two displays and a window builder.
 */
#include "layouts/DisplayRecovery.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/RuleStep.hpp"
#include "layouts/SnapTarget.hpp"
#include "layouts/StackAlignment.hpp"
#include "layouts/TilingPlan.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// The two displays meet at x = 1440. This one's usable rectangle starts 25 points below its
// bounds, while right's equals its bounds, so a plan that mixes up bounds and usable gives a wrong
// y here.
const DisplayInfo left{"A", "Left", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true};
const DisplayInfo right{"B", "Right", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080), false};
const std::vector<DisplayInfo> both{left, right};

// Every call draws a new UUID, so windows with equal frames still have distinct ids and can be
// told apart in maps and plans. The bundle is the one the rules below name, and tests that need a
// fixed-size or minimized window change the returned copy.
ManagedWindow window(Rect frame, std::string display = "A") {
    return ManagedWindow{.id = WindowID{100, UUID::random()},
                         .bundle = "b",
                         .frame = frame,
                         .display = std::move(display),
                         .resizable = true,
                         .movable = true};
}

TEST(TilingArea, InsetsByTheMarginKeepingAPoint) {
    struct Case {
        const char* name;
        Rect usable;
        double margin;
        Rect expected;
    } const cases[] = {
        {"margin 8", Rect(0, 25, 1440, 875), 8, Rect(8, 33, 1424, 859)},
        {"a margin larger than the display", Rect(0, 0, 100, 50), 1000, Rect(49.5, 24.5, 1, 1)},
        {"a negative margin", Rect(0, 25, 1440, 875), -5, Rect(0, 25, 1440, 875)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Geometry::inset(c.usable, c.margin), c.expected) << c.name;
}

// The tolerance holds for each of x, y, width and height separately and includes its limit: a
// frame at x = 10 against a tile at 8 is left alone, while 10.1 asks for a move.
TEST(TilingRequests, SkipWindowsWithinTwoPointsOfTheirTile) {
    const Rect tile(8, 33, 708, 859);
    struct Case {
        const char* name;
        Rect frame;
        bool requested;
    } const cases[] = {
        {"in place", tile, false},
        {"x off by 1.9", Rect(9.9, 33, 708, 859), false},
        {"x off by exactly 2", Rect(10, 33, 708, 859), false},
        {"x off by 2.1", Rect(10.1, 33, 708, 859), true},
        {"y off by 2", Rect(8, 31, 708, 859), false},
        {"y off by 2.1", Rect(8, 30.9, 708, 859), true},
        {"width off by 2", Rect(8, 33, 710, 859), false},
        {"width off by 2.1", Rect(8, 33, 710.1, 859), true},
        {"height off by 2.1", Rect(8, 33, 708, 856.9), true},
    };
    for (const Case& c : cases) {
        const auto requests = TilingPlan::requests({window(c.frame)}, {tile}, left.usable, true);
        EXPECT_EQ(requests.size(), c.requested ? 1u : 0u) << c.name;
        // With the last argument false the tolerance does not apply, so even the window lying
        // exactly on its tile gets a request.
        EXPECT_EQ(TilingPlan::requests({window(c.frame)}, {tile}, left.usable, false).size(), 1u) << c.name;
    }
}

// Three windows meet two frames, so the third window gets no request and the function must not
// read past the end of the frames. Pairing is by index, which is why the second request carries
// the second id and the second frame.
TEST(TilingRequests, PairMembersAndFramesUpToTheShorterList) {
    const std::vector<ManagedWindow> members{window(Rect(0, 0, 10, 10)), window(Rect(0, 0, 10, 10)),
                                             window(Rect(0, 0, 10, 10))};
    const std::vector<Rect> frames{Rect(8, 33, 100, 100), Rect(200, 33, 100, 100)};
    const auto requests = TilingPlan::requests(members, frames, left.usable, true);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], (FrameRequest{members[1].id, frames[1], left.usable, true}));
    EXPECT_TRUE(TilingPlan::requests(members, {}, left.usable, true).empty());
}

TEST(SnapTarget, CentresWithoutGoingAboveOrLeftOfTheArea) {
    const Rect area(0, 25, 1440, 850);
    // Centring gives x = (1440 − 600) / 2 = 420 and y = 25 + (850 − 400) / 2 = 250. The 2000-point
    // window below would start at −280, so it is held at the area's left edge and keeps its width.
    EXPECT_EQ(SnapTarget::frame(Snap::center, Rect(5, 5, 600, 400), area, 8), Rect(420, 250, 600, 400));
    EXPECT_EQ(SnapTarget::frame(Snap::center, Rect(5, 5, 2000, 400), area, 8), Rect(0, 250, 2000, 400));
    // A third of 1424 ends at 8 + 474.67 = 482.67; taking off half the gap gives 478.67, which
    // rounds to 479, hence the width 479 − 8 = 471.
    EXPECT_EQ(SnapTarget::frame(Snap::leftThird, Rect(5, 5, 600, 400), Rect(8, 33, 1424, 859), 8),
              Rect(8, 33, 471, 859));
    // Restore has no frame that could be computed from the area, so callers must handle an empty
    // result.
    EXPECT_EQ(SnapTarget::frame(Snap::restore, Rect(5, 5, 600, 400), area, 8), std::nullopt);
}

// The origin is carried over as a fraction of the usable rectangle, not of the bounds. For the
// second check, (462.5 − 25) / 875 = 0.5, and half of 1080 is 540; using the bounds would give a
// little more than half.
TEST(Transferred, KeepsTheRelativePlaceAndSizeFittedIntoTheTarget) {
    // From the left edge of one usable rectangle to the left edge of the other.
    EXPECT_EQ(DisplayRecovery::transferred(Rect(0, 25, 600, 400), both, right), Rect(1440, 0, 600, 400));
    // Halfway down stays halfway down; the size is not scaled.
    EXPECT_EQ(DisplayRecovery::transferred(Rect(720, 462.5, 300, 200), both, right),
              Rect(2400, 540, 300, 200));
    // Wider than the target: shrunk to fit.
    EXPECT_EQ(DisplayRecovery::transferred(Rect(1440, 0, 1920, 500), both, left).size, Size(1440, 500));
    // Without displays the frame itself is fitted.
    EXPECT_EQ(DisplayRecovery::transferred(Rect(-50, 25, 600, 400), {}, left), Rect(0, 25, 600, 400));
}

// Each window stands for one reason to act or to keep still, and only back and stranded may yield
// requests. The frame at x = 5000 lies beyond right's edge at 3360, so the windows that share it
// are equally lost to view and differ only in their state.
TEST(DisplayRecoveryPlan, PutsBackOrRelocatesOnce) {
    ManagedWindow back = window(Rect(0, 0, 10, 10), "B");
    ManagedWindow visible = window(Rect(100, 100, 400, 300));
    ManagedWindow stranded = window(Rect(5000, 100, 400, 300));
    ManagedWindow tried = window(Rect(5000, 100, 400, 300));
    ManagedWindow minimized = window(Rect(5000, 100, 400, 300));
    minimized.minimized = true;
    // This one is off every display too but has no entry in the detached map, and that alone keeps
    // it out of the plan.
    const ManagedWindow attached = window(Rect(5000, 100, 400, 300));
    // Its display's place is shown by others: a window like any other there, which the user may move off.
    const ManagedWindow covered = window(Rect(5000, 100, 400, 300));
    // The fractions in a Detachment are relative to a usable rectangle. For back they give x =
    // 1440 + 0.5 × 1920 = 2400, y = 0.25 × 1080 = 270 and a size of 480 by 540.
    const std::unordered_map<WindowID, Detachment> detached{
        {back.id, {"B", Rect(0.5, 0.25, 0.25, 0.5)}}, {visible.id, {"C", Rect(0, 0, 1, 1)}},
        {stranded.id, {"C", Rect(0, 0, 1, 1)}},       {tried.id, {"C", Rect(0, 0, 1, 1)}},
        {minimized.id, {"C", Rect(0, 0, 1, 1)}},      {covered.id, {"C", Rect(0, 0, 1, 1), true}},
    };
    const auto plan = DisplayRecovery::plan({back, visible, stranded, tried, minimized, attached, covered},
                                            detached, {tried.id}, both);
    ASSERT_EQ(plan.requests.size(), 2u);
    // Its display is back at whatever resolution: the same fractions of its usable rectangle.
    EXPECT_EQ(plan.requests[0], (FrameRequest{back.id, Rect(2400, 270, 480, 540), right.usable, true}));
    // Returned and relocated are kept apart. An id in the set passed to the plan, as tried's is
    // above, stops a second relocation.
    EXPECT_EQ(plan.returned, std::vector<WindowID>{back.id});
    // Off every display: fitted into the nearest one, once.
    EXPECT_EQ(plan.requests[1], (FrameRequest{stranded.id, Rect(2960, 100, 400, 300), right.usable, true}));
    EXPECT_EQ(plan.relocated, std::vector<WindowID>{stranded.id});
    // With no display connected there is nowhere to fit a window, so the plan stays empty even for
    // a stranded one.
    EXPECT_TRUE(DisplayRecovery::plan({stranded}, detached, {}, {}).requests.empty());
}

// The displays must cover the rectangle together; no single one has to. The two clones show why
// adding up areas is not enough: twice 960 × 1080 equals the whole screen, yet its right half is
// shown nowhere.
TEST(DisplayRecoveryCovered, OnlyWhenEveryPointIsStillShown) {
    const auto display = [](Rect bounds) { return DisplayInfo{"X", "X", bounds, bounds, false}; };
    const Rect screen(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        std::vector<DisplayInfo> displays;
        bool covered;
    } const cases[] = {
        {"split in two", {display(Rect(0, 0, 1200, 1080)), display(Rect(1200, 0, 720, 1080))}, true},
        {"joined into a larger one", {display(Rect(-100, -100, 3000, 2000))}, true},
        {"the right half unplugged", {display(Rect(0, 0, 960, 1080))}, false},
        {"a gap between two", {display(Rect(0, 0, 900, 1080)), display(Rect(1000, 0, 920, 1080))}, false},
        {"two clones of one half", {display(Rect(0, 0, 960, 1080)), display(Rect(0, 0, 960, 1080))}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayRecovery::covered(screen, c.displays), c.covered) << c.name;
    // A rectangle without area counts as not covered, although a display contains it.
    EXPECT_FALSE(DisplayRecovery::covered(Rect(0, 0, 0, 1080), {display(screen)})) << "no area";
}

// An empty request means that the plan must ask for nothing. The satisfied flag then tells a
// window that already meets its rule from one whose rule has to wait for its display.
struct RuleCase {
    const char* name;
    std::optional<std::string> display;
    std::optional<Snap> region;
    Rect frame;
    std::optional<FrameRequest> request; // the id is filled in
    bool satisfied = false;
};

// The last value of a request tells whether the size is written as well as the position. The Left
// case shows the numbers: the usable area inset by 8 is 1424 wide, and half of it less half the
// gap is 712 − 4 = 708.
TEST(RuleStep, EachRuleActsOnceOnItsDisplayAndRegion) {
    const RuleCase cases[] = {
        {"display only, from another display", "B", std::nullopt, Rect(100, 100, 600, 400),
         FrameRequest{
             {}, Rect(1440 + 100.0 / 1440 * 1920, 75.0 / 875 * 1080, 600, 400), right.usable, false}},
        {"display only, already there", "A", std::nullopt, Rect(100, 100, 600, 400), std::nullopt, true},
        {"no display, no region", std::nullopt, std::nullopt, Rect(100, 100, 600, 400), std::nullopt, true},
        {"Restore is no region", "B", Snap::restore, Rect(100, 100, 600, 400),
         FrameRequest{
             {}, Rect(1440 + 100.0 / 1440 * 1920, 75.0 / 875 * 1080, 600, 400), right.usable, false}},
        {"Restore on its own display", std::nullopt, Snap::restore, Rect(100, 100, 600, 400), std::nullopt,
         true},
        {"a region on the window's display", std::nullopt, Snap::left, Rect(100, 100, 600, 400),
         FrameRequest{{}, Rect(8, 33, 708, 859), left.usable, true}},
        {"Center keeps the size", std::nullopt, Snap::center, Rect(100, 100, 600, 400),
         FrameRequest{{}, Rect(420, 262.5, 600, 400), left.usable, false}},
        {"Center of a window larger than the area", std::nullopt, Snap::center, Rect(0, 25, 2000, 1000),
         FrameRequest{{}, Rect(8, 33, 2000, 1000), left.usable, false}},
        {"a display not connected waits", "C", Snap::left, Rect(100, 100, 600, 400), std::nullopt},
        // Moved at its own size, except where it must shrink to fit: that size is written.
        {"display only, a window wider than the target", "B", std::nullopt, Rect(0, 25, 2000, 875),
         FrameRequest{{}, Rect(1440, 0, 1920, 875), right.usable, true}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ManagedWindow subject = window(c.frame);
        Preferences settings;
        settings.rules = {PlacementRule{.bundle = "b", .display = c.display, .region = c.region}};
        // Both maps are empty here, so no window is detached and no rule counts as already
        // applied.
        const auto plan = RuleStep::plan({{subject}, both, settings, {}, {}});
        if (c.request) {
            FrameRequest expected = *c.request;
            expected.id = subject.id;
            ASSERT_EQ(plan.requests.size(), 1u);
            EXPECT_EQ(plan.requests[0], expected);
            // The plan hands back the rule it used under the window's id. The next test passes
            // such a map in, where an equal rule stops a second move and a different one does not.
            EXPECT_EQ(plan.applications.at(subject.id), settings.rules[0]);
        } else {
            EXPECT_TRUE(plan.requests.empty());
        }
        EXPECT_EQ(plan.satisfied.size(), c.satisfied ? 1u : 0u);
    }
}

// All the windows share one frame and bundle, so what sets them apart is their state or their
// entry in the two maps. The last one names a display that is not in the list, which leaves no
// area to compute a region from.
TEST(RuleStep, LeavesAloneWhatNoRuleMayMove) {
    const PlacementRule rule{.bundle = "b", .region = Snap::left};
    ManagedWindow fixed = window(Rect(100, 100, 600, 400));
    fixed.resizable = false;
    ManagedWindow minimized = window(Rect(100, 100, 600, 400));
    minimized.minimized = true;
    const ManagedWindow detached = window(Rect(100, 100, 600, 400));
    // Its display went, but others show its place: it is placed like any other window.
    const ManagedWindow covered = window(Rect(100, 100, 600, 400));
    const ManagedWindow applied = window(Rect(100, 100, 600, 400));
    const ManagedWindow edited = window(Rect(100, 100, 600, 400));
    const ManagedWindow nowhere = window(Rect(100, 100, 600, 400), "gone");
    // The earlier rule differs from the current one only in its region, which is enough for it to
    // count as edited.
    PlacementRule before = rule;
    before.region = Snap::right;

    Preferences settings;
    settings.rules = {rule};
    const auto plan = RuleStep::plan({{fixed, minimized, detached, covered, applied, edited, nowhere},
                                      both,
                                      settings,
                                      {{detached.id, Detachment{"C", Rect(0, 0, 1, 1)}},
                                       {covered.id, Detachment{"C", Rect(0, 0, 1, 1), true}}},
                                      {{applied.id, rule}, {edited.id, before}}});
    // A fixed-size window is placed by its rule though it never tiles; an edited rule acts again.
    ASSERT_EQ(plan.requests.size(), 3u);
    // The requests follow the order of the windows passed in, and the checks by index rely on
    // that.
    EXPECT_EQ(plan.requests[0].id, fixed.id);
    EXPECT_EQ(plan.requests[1].id, covered.id);
    EXPECT_EQ(plan.requests[2].id, edited.id);

    // The window used here does get a request under the unchanged settings, as shown above, so an
    // empty plan can only come from the edit.
    for (const auto& [name, edit] : std::vector<std::pair<const char*, std::function<void(Preferences&)>>>{
             {"excluded application", [](Preferences& p) { p.excluded = {"b"}; }},
             {"excluded rule", [](Preferences& p) { p.rules[0].excluded = true; }},
             {"disabled rule", [](Preferences& p) { p.rules[0].enabled = false; }},
         }) {
        Preferences changed = settings;
        edit(changed);
        EXPECT_TRUE(RuleStep::plan({{fixed}, both, changed, {}, {}}).requests.empty()) << name;
    }
}

// Sizes differ between the frames so that a slot taking its neighbour's size would show. Both
// cascade settings must keep the sizes and put the second window lower than the first.
TEST(StackAlignment, SlotsKeepEachWindowsSize) {
    const Rect area(8, 33, 1424, 859);
    const std::vector<Rect> frames{Rect(0, 0, 800, 600), Rect(0, 0, 900, 700), Rect(0, 0, 800, 600)};
    for (const bool cascade : {false, true}) {
        const auto slots = StackAlignment::slots(frames, area, TilingEngine::StackStyle::desktop,
                                                 StackRevealMode::automatic, cascade);
        ASSERT_EQ(slots.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(slots[i].size, frames[i].size);
        EXPECT_LT(slots[0].minY(), slots[1].minY());
    }
    EXPECT_TRUE(
        StackAlignment::slots({}, area, TilingEngine::StackStyle::desktop, StackRevealMode::top, false)
            .empty());
    // The origins are 2 points apart on each axis and the sizes are far apart. That is near enough
    // to have reached the slot but not to be in it, so the two checks are not interchangeable.
    EXPECT_TRUE(StackAlignment::reachedSlot(Rect(10, 10, 50, 50), Rect(12, 8, 900, 900)));
    EXPECT_FALSE(StackAlignment::inSlot(Rect(10, 10, 50, 50), Rect(12, 8, 900, 900)));
}

} // namespace
} // namespace quillmar
