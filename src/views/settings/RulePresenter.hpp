#pragma once

// The placement-rule editor as plain values: the options of a rule's display and region pickers with
// the one its stored value selects, and the list edits of its buttons. Every edit finds its rule by id
// at the time of the edit, so a field bound to a rule keeps writing to that rule however the list has
// moved since the field was made.

#include "models/DisplayInfo.hpp"
#include "models/Localizer.hpp"
#include "models/PlacementRule.hpp"
#include "models/Snap.hpp"
#include "models/UUID.hpp"
#include "views/settings/Picker.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// "Current display", "Disconnected display" while the rule's display is absent, then the displays.
Picker<std::optional<std::string>> displayPicker(const PlacementRule& rule,
                                                 const std::vector<DisplayInfo>& displays,
                                                 const Localizer& localizer);

// "No preset", then every snap position but "Restore"; a stored "Restore" selects nothing.
Picker<std::optional<Snap>> regionPicker(const std::optional<Snap>& region, const Localizer& localizer);

bool canMoveRuleUp(const std::vector<PlacementRule>& rules, const UUID& id);

// The rule swapped with the one before it; none when there is nothing to move.
std::optional<std::vector<PlacementRule>> ruleMovedUp(const std::vector<PlacementRule>& rules,
                                                      const UUID& id);

std::vector<PlacementRule> withoutRule(const std::vector<PlacementRule>& rules, const UUID& id);

} // namespace quillmar
