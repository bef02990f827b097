/*
 * Checks what an AutomaticPass remembers from one call to the next: the order of windows, the
 * arrangement last seen, and which rules have been applied. Each test feeds a single pass a series
 * of inputs, so an expectation depends on the calls before it and the steps cannot be reordered.
 * The helpers build windows and reduce lists to ids, by which windows are told apart.
 */
#include "app/AutomaticPass.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// Each call draws a random id, so two calls with the same pid make different windows, while a copy
// of a result remains the same window with other details.
ManagedWindow window(std::int32_t pid, std::string display = "MAIN", std::string bundle = "test.app") {
    ManagedWindow made;
    made.id = WindowID{pid, UUID::random()};
    made.bundle = std::move(bundle);
    made.frame = Rect(100, 100, 400, 300);
    made.display = std::move(display);
    made.movable = true;
    made.resizable = true;
    return made;
}

std::vector<WindowID> ids(const std::vector<ManagedWindow>& windows) {
    std::vector<WindowID> list;
    for (const ManagedWindow& w : windows)
        list.push_back(w.id);
    return list;
}

// The pointers lead into the given vector and hold only until it grows or shrinks, so the tests
// build them anew for each call.
std::vector<const ManagedWindow*> pointers(const std::vector<ManagedWindow>& windows) {
    std::vector<const ManagedWindow*> list;
    for (const ManagedWindow& w : windows)
        list.push_back(&w);
    return list;
}

TEST(AutomaticPass, OrderKeepsPlacesOfListedAndHiddenWindowsAndPutsNewOnesLast) {
    const ManagedWindow a = window(1), b = window(2), hidden = window(3), gone = window(4), late = window(5);
    AutomaticPass pass;
    EXPECT_EQ(ids(pass.arrange({a, hidden, gone, b}, {})), ids({a, hidden, gone, b}));
    ASSERT_EQ(pass.order(), ids({a, hidden, gone, b}));

    // Listed in another order, twice, with one window closed and one application hidden.
    ManagedWindow again = b;
    again.title = "later listing";
    // The remembered order is a, hidden, gone, b. `gone` is neither listed nor of hidden process 3
    // and drops out, `hidden` stays for its pid, and `late` goes to the end although listed first.
    const std::vector<ManagedWindow> published = pass.arrange({late, b, a, again}, {3});
    EXPECT_EQ(pass.order(), ids({a, hidden, b, late}));
    EXPECT_EQ(ids(published), ids({a, b, late})) << "a hidden window keeps its place, unlisted";
    EXPECT_EQ(published[1].title, "") << "the first listing wins";

    ManagedWindow moved = b;
    moved.title = "changed";
    EXPECT_EQ(ids(pass.ordered({late, moved, window(9), a})), ids({a, b, late}))
        << "unknown windows left out";
    // The order comes from memory, but the windows returned carry the details passed in now.
    EXPECT_EQ(pass.ordered({late, moved, a})[1].title, "changed");
}

TEST(AutomaticPass, ArrangementChangesWhenATiledWindowComesGoesOrChangesDisplay) {
    std::vector<ManagedWindow> windows{window(1), window(2)};
    AutomaticPass pass;
    EXPECT_TRUE(pass.arrangementChanged(pointers(windows))) << "first sight";
    EXPECT_FALSE(pass.arrangementChanged(pointers(windows)));

    // Moved by hand: seen once without a change, then it counts again.
    windows[0].display = "SIDE";
    // Suppression is used up by one check, yet that check still records SIDE. This is why the
    // return to MAIN below counts as a change.
    pass.suppressDisplayChange(windows[0].id);
    EXPECT_FALSE(pass.arrangementChanged(pointers(windows)));
    EXPECT_TRUE(pass.suppressedDisplayChanges().empty());
    windows[0].display = "MAIN";
    EXPECT_TRUE(pass.arrangementChanged(pointers(windows)));

    // Having no display differs from "MAIN" like any other display would.
    windows[1].display = std::nullopt;
    EXPECT_TRUE(pass.arrangementChanged(pointers(windows))) << "on no display";
    windows.pop_back();
    EXPECT_TRUE(pass.arrangementChanged(pointers(windows))) << "one fewer";
    windows.push_back(window(3));
    EXPECT_TRUE(pass.arrangementChanged(pointers(windows))) << "one more";
    EXPECT_FALSE(pass.arrangementChanged(pointers(windows)));

    // Once forgotten, even an unchanged list counts as seen for the first time.
    pass.forgetArrangement();
    EXPECT_TRUE(pass.arrangementChanged(pointers(windows)));
}

TEST(AutomaticPass, ARuleActsOnceUntilTheWindowGoesOrTheRulesChange) {
    const std::vector<DisplayInfo> displays{
        DisplayInfo{"MAIN", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true}};
    Preferences preferences;
    PlacementRule left{.bundle = "test.app", .region = Snap::left};
    PlacementRule stay{.bundle = "other.app"};
    preferences.rules = {left, stay};
    // The first window falls under `left` by its bundle, the second under `stay`.
    const std::vector<ManagedWindow> windows{window(1), window(2, "MAIN", "other.app")};

    AutomaticPass pass;
    // Planning alone does not mark the move as done: the first window is missing from
    // appliedRules() until ruleApplied() is called for it.
    RuleStep::Plan plan = pass.planRules(windows, displays, preferences, {}, "en_US");
    ASSERT_EQ(plan.requests.size(), 1u);
    EXPECT_EQ(plan.requests[0].id, windows[0].id);
    // The rule without a region has nothing to move and counts as applied at once.
    EXPECT_EQ(pass.appliedRules(), (std::unordered_map<WindowID, PlacementRule>{{windows[1].id, stay}}));

    pass.ruleApplied(windows[0].id, left);
    EXPECT_TRUE(pass.planRules(windows, displays, preferences, {}, "en_US").requests.empty());

    // Only the second window is retained, so the first loses its record and its rule asks again,
    // while `stay` still has nothing to request.
    pass.retain({windows[1].id});
    EXPECT_EQ(pass.planRules(windows, displays, preferences, {}, "en_US").requests.size(), 1u)
        << "gone, back";
    pass.ruleApplied(windows[0].id, left);
    // Withdrawing clears the record of this one window, whereas forgetRules() below empties them
    // all; either way one request returns, for the rule with a region.
    pass.ruleWithdrawn(windows[0].id);
    EXPECT_EQ(pass.planRules(windows, displays, preferences, {}, "en_US").requests.size(), 1u);
    pass.ruleApplied(windows[0].id, left);
    pass.forgetRules();
    EXPECT_TRUE(pass.appliedRules().empty());
    EXPECT_EQ(pass.planRules(windows, displays, preferences, {}, "en_US").requests.size(), 1u);
}

} // namespace
} // namespace quillmar
