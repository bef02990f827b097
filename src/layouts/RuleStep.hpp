#pragma once

// What the placement rules ask of the listed windows in one automatic pass: a rule acts once per
// window, moving it to its display and region, and is then recorded so it does not pull the window back.

#include "models/Detachment.hpp"
#include "models/DisplayInfo.hpp"
#include "models/FrameRequest.hpp"
#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"
#include "models/Preferences.hpp"
#include "models/Snap.hpp"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillmar::RuleStep {

// The region a rule really places into: "Restore" has no frame of its own and counts as no region,
// for tiling as for placing.
std::optional<Snap> effectiveRegion(const PlacementRule& rule);

struct Input {
    // In stable tiling order.
    const std::vector<ManagedWindow>& windows;
    const std::vector<DisplayInfo>& displays;
    // Its excluded bundles, rules, gap and margin.
    const Preferences& preferences;
    // A window that waits for its display is left alone.
    const std::unordered_map<WindowID, Detachment>& detached;
    const std::unordered_map<WindowID, PlacementRule>& appliedRules;
    // The user's locale, for the rules' title texts.
    std::string_view locale{};
};

struct Plan {
    // In window order.
    std::vector<FrameRequest> requests{};
    // The rule behind each request.
    std::unordered_map<WindowID, PlacementRule> applications{};
    // Rules with nothing to move: applied as they stand.
    std::vector<std::pair<WindowID, PlacementRule>> satisfied{};
};

Plan plan(const Input& input);

} // namespace quillmar::RuleStep
