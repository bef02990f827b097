/*
 * Checks how a custom layout turns several windows in one zone into a stack: the frames requested,
 * the side left visible and the stack reported. Each layout has a single zone and no gaps, so the
 * expected frames follow from the usable rectangle and the strip width alone.
 */
#include "layouts/CustomPlan.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// Each window gets its own bundle and a random identifier, so no two count as the same window.
std::vector<ManagedWindow> windows(int count) {
    std::vector<ManagedWindow> list;
    for (int i = 0; i < count; ++i)
        list.push_back(
            ManagedWindow{.id = WindowID{100, UUID::random()}, .bundle = "app." + std::to_string(i)});
    return list;
}

// Keeps the given order, so the n-th target belongs to the n-th window.
std::vector<ManagedWindow> asGiven(const std::vector<ManagedWindow>& group) {
    return group;
}

TEST(CustomPlan, AStackInAZoneRevealsTheSideItsShapeSuggests) {
    const CustomLayout whole = CustomLayout::make("One", std::nullopt, {Zone::make(Rect(0, 0, 1, 1))}, 0, 0);
    struct Case {
        const char* name;
        Rect usable;
        StackRevealMode mode;
        // Three windows leave two strips. Left edges take 36 each: 1600 − 72 = 1528 wide. Title
        // bars take 44 each: 600 − 88 = 512 high.
        std::vector<Rect> expected;
    } const cases[] = {
        {"wide: left edges",
         Rect(0, 0, 1600, 300),
         StackRevealMode::automatic,
         {Rect(0, 0, 1528, 300), Rect(36, 0, 1528, 300), Rect(72, 0, 1528, 300)}},
        {"not so wide: title bars",
         Rect(0, 0, 800, 600),
         StackRevealMode::automatic,
         {Rect(0, 0, 800, 512), Rect(0, 44, 800, 512), Rect(0, 88, 800, 512)}},
        {"title bars asked for",
         Rect(0, 0, 1600, 300),
         StackRevealMode::top,
         // The strips may take at most 0.36 of the height: 300 × 0.36 / 2 = 54 does not bind.
         {Rect(0, 0, 1600, 212), Rect(0, 44, 1600, 212), Rect(0, 88, 1600, 212)}},
    };
    for (const Case& c : cases) {
        const std::vector<ManagedWindow> stacked = windows(3);
        const CustomPlan::Plan plan = CustomPlan::plan(whole, stacked, c.usable, c.mode, asGiven);
        std::vector<Rect> targets;
        for (const FrameRequest& request : plan.requests) {
            targets.push_back(request.target);
            EXPECT_FALSE(request.usable) << c.name << ": stacked windows are realigned, not anchored";
        }
        EXPECT_EQ(targets, c.expected) << c.name;
        ASSERT_EQ(plan.stacks.size(), 1u) << c.name;
        EXPECT_EQ(plan.stacks[0].frame, c.usable) << c.name;
    }
}

// A zone of height 0 gives no frames to request, but the stack must still be listed.
TEST(CustomPlan, AZoneWithoutRoomStillNamesItsStack) {
    const CustomLayout flat = CustomLayout::make("Flat", std::nullopt, {Zone::make(Rect(0, 0, 1, 0))}, 0, 0);
    const CustomPlan::Plan plan =
        CustomPlan::plan(flat, windows(2), Rect(0, 0, 800, 600), StackRevealMode::automatic, asGiven);
    EXPECT_TRUE(plan.requests.empty());
    EXPECT_EQ(plan.stacks.size(), 1u);
}

} // namespace
} // namespace quillmar
