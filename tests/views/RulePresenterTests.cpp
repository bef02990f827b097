/*
 * Checks the plain functions behind the placement rule editor, which take rules and displays and
 * return picker contents or a new rule list, without widgets. A picker gives its selection as an
 * index into its options, or nothing when the stored value matches none. List operations look a
 * rule up by id and return a changed copy.
 */
#include "views/settings/RulePresenter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

// The markup and the ampersand must come through the presenter unescaped. Id "30", used below,
// belongs to neither display.
const std::vector<DisplayInfo> displays{
    {"10", "Built-in <b>Display</b>", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true},
    {"20", "DELL & Co", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080), false},
};

PlacementRule ruleOn(std::optional<std::string> display) {
    PlacementRule rule;
    rule.display = std::move(display);
    return rule;
}

std::vector<std::string> titles(const auto& picker) {
    std::vector<std::string> list;
    for (const auto& option : picker.options)
        list.push_back(option.title);
    return list;
}

TEST(RulePresenter, DisplayPickerOffersTheDisconnectedDisplayOnlyWhileItIsAbsent) {
    const Localizer localizer;
    // The extra entry goes in at index 1, right after "Current display", and moves the connected
    // displays down by one.
    const struct {
        std::optional<std::string> stored;
        std::vector<std::string> titles;
        std::optional<std::size_t> selected;
    } cases[] = {
        {std::nullopt, {"Current display", "Built-in <b>Display</b>", "DELL & Co"}, 0},
        {"20", {"Current display", "Built-in <b>Display</b>", "DELL & Co"}, 2},
        {"30", {"Current display", "Disconnected display", "Built-in <b>Display</b>", "DELL & Co"}, 1},
    };
    for (const auto& c : cases) {
        const auto picker = displayPicker(ruleOn(c.stored), displays, localizer);
        EXPECT_EQ(titles(picker), c.titles);
        EXPECT_EQ(picker.selected, c.selected);
        ASSERT_TRUE(picker.selected);
        // The selected option carries the stored id, even for an absent display, so writing the
        // selection back would leave the rule as it was.
        EXPECT_EQ(picker.options[*picker.selected].value, c.stored);
    }
    // With no display connected, a stored one still stays selected.
    EXPECT_EQ(titles(displayPicker(ruleOn("10"), {}, localizer)),
              (std::vector<std::string>{"Current display", "Disconnected display"}));
}

TEST(RulePresenter, RegionPickerNeverOffersRestore) {
    const Localizer localizer;
    const auto picker = regionPicker(std::nullopt, localizer);
    // "No preset" at index 0 plus 18 regions. A rule without a region selects index 0, whereas a
    // stored restore selects nothing, which keeps the two apart.
    ASSERT_EQ(picker.options.size(), 19u);
    EXPECT_EQ(picker.options.front().title, "No preset");
    EXPECT_EQ(picker.options[1].title, "Left Half");
    EXPECT_EQ(picker.options.back().title, "Center");
    EXPECT_EQ(picker.selected, 0u);
    EXPECT_EQ(regionPicker(Snap::rightThird, localizer).selected, 11u);
    EXPECT_EQ(regionPicker(Snap::restore, localizer).selected, std::nullopt); // kept, matching nothing
}

TEST(RulePresenter, MoveUpAndDeleteFindTheRuleByID) {
    // Nothing is filled in, so only the id that each rule gets when built tells them apart.
    const PlacementRule a, b, c;
    const std::vector<PlacementRule> rules{a, b, c};
    const UUID gone = UUID::random();

    EXPECT_FALSE(canMoveRuleUp(rules, a.id));
    EXPECT_TRUE(canMoveRuleUp(rules, b.id));
    EXPECT_EQ(ruleMovedUp(rules, b.id), (std::vector<PlacementRule>{b, a, c}));
    EXPECT_EQ(ruleMovedUp(rules, c.id), (std::vector<PlacementRule>{a, c, b}));
    // The top rule and an unknown id give no list at all, so a caller can tell that there is
    // nothing to store.
    EXPECT_EQ(ruleMovedUp(rules, a.id), std::nullopt);
    EXPECT_EQ(ruleMovedUp(rules, gone), std::nullopt);

    EXPECT_EQ(withoutRule(rules, b.id), (std::vector<PlacementRule>{a, c}));
    // Removal takes out every rule with the id, not just the first; an unknown id returns the list
    // unchanged.
    EXPECT_EQ(withoutRule({a, b, a}, a.id), (std::vector<PlacementRule>{b}));
    EXPECT_EQ(withoutRule(rules, gone), rules);
}

} // namespace
} // namespace quillmar
