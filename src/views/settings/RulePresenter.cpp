/*
 * Turns a rule's stored values into picker options and computes the rule list that a move or a
 * deletion would give. The functions work on their arguments alone: the list edits change a copy
 * and return it, leaving the caller to store the result.
 */
#include "views/settings/RulePresenter.hpp"

#include "models/Titles.hpp"

#include <algorithm>

namespace quillmar {

namespace {

std::vector<PlacementRule>::const_iterator findRule(const std::vector<PlacementRule>& rules, const UUID& id) {
    return std::find_if(rules.begin(), rules.end(), [&](const PlacementRule& rule) { return rule.id == id; });
}

} // namespace

// Hands over to an overload that takes the bare display value and the two localized texts.
Picker<std::optional<std::string>> displayPicker(const PlacementRule& rule,
                                                 const std::vector<DisplayInfo>& displays,
                                                 const Localizer& localizer) {
    return displayPicker(rule.display, displays, localizer.text("Current display"),
                         localizer.text("Disconnected display"));
}

Picker<std::optional<Snap>> regionPicker(const std::optional<Snap>& region, const Localizer& localizer) {
    Picker<std::optional<Snap>> picker;
    picker.options.push_back({localizer.text("No preset"), std::nullopt});
    for (const Snap snap : allCases<Snap>())
        if (snap != Snap::restore)
            picker.options.push_back({title(snap, localizer), snap});
    // An empty region equals the first option, so it selects index 0. A stored value with no
    // matching option leaves `selected` as the picker initialized it.
    for (std::size_t i = 0; i < picker.options.size(); ++i)
        if (picker.options[i].value == region) {
            picker.selected = i;
            break;
        }
    return picker;
}

// Compares with the front only and does not search the list; ruleMovedUp() is what checks that the
// id is present.
bool canMoveRuleUp(const std::vector<PlacementRule>& rules, const UUID& id) {
    return !rules.empty() && rules.front().id != id;
}

std::optional<std::vector<PlacementRule>> ruleMovedUp(const std::vector<PlacementRule>& rules,
                                                      const UUID& id) {
    const auto found = findRule(rules, id);
    if (found == rules.end() || found == rules.begin())
        return std::nullopt;
    std::vector<PlacementRule> moved = rules;
    const auto at = static_cast<std::size_t>(found - rules.begin());
    // For rules A, B, C and the id of C, `at` is 2 and the result is A, C, B. The check above
    // rules out index 0, where at - 1 would wrap around.
    std::swap(moved[at], moved[at - 1]);
    return moved;
}

// An unknown id gives back an unchanged copy.
std::vector<PlacementRule> withoutRule(const std::vector<PlacementRule>& rules, const UUID& id) {
    std::vector<PlacementRule> kept = rules;
    std::erase_if(kept, [&](const PlacementRule& rule) { return rule.id == id; });
    return kept;
}

} // namespace quillmar
