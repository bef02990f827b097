#pragma once

// What the automatic pass keeps from one discovery to the next: the stable order of the windows, the
// rule each window was last placed by (a rule acts once, then leaves the window alone), the display of
// each tiled window at the last comparison (a change there starts a new tiling), and the windows a
// placement by hand moved since that comparison.

#include "layouts/RuleStep.hpp"
#include "models/Detachment.hpp"
#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"
#include "models/Preferences.hpp"
#include "models/WindowID.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar {

class AutomaticPass {
public:
    // ---- The stable order ----

    const std::vector<WindowID>& order() const { return order_; }
    // Takes a discovery into the order and answers its windows in that order, each once (its first
    // listing). A window keeps its place while it is discovered or its application is hidden; new ones
    // go last.
    std::vector<ManagedWindow> arrange(std::vector<ManagedWindow> discovered,
                                       const std::unordered_set<std::int32_t>& hiddenPids);
    // Those of `windows` the order holds, in the order.
    std::vector<ManagedWindow> ordered(const std::vector<ManagedWindow>& windows) const;

    // ---- Rules ----

    const std::unordered_map<WindowID, PlacementRule>& appliedRules() const { return appliedRules_; }
    // What the rules ask of `windows` (in the stable order); rules with nothing to move count as applied.
    RuleStep::Plan planRules(const std::vector<ManagedWindow>& windows,
                             const std::vector<DisplayInfo>& displays, const Preferences& preferences,
                             const std::unordered_map<WindowID, Detachment>& detached,
                             std::string_view locale);
    void ruleApplied(const WindowID& id, const PlacementRule& rule);
    void ruleWithdrawn(const WindowID& id);
    // The rules changed: each acts once more.
    void forgetRules();

    // ---- The arrangement ----

    // Records the displays of the tileable windows; whether the arrangement changed since the last call.
    bool arrangementChanged(const std::vector<const ManagedWindow*>& tileable);
    // Placed by hand: the window's display change is no new arrangement at the next comparison.
    void suppressDisplayChange(const WindowID& id);
    const std::unordered_set<WindowID>& suppressedDisplayChanges() const { return suppressed_; }
    // Without window control nothing is arranged: the next comparison starts afresh.
    void forgetArrangement();

    // Forgets the rules of windows that are gone.
    void retain(const std::unordered_set<WindowID>& retained);

private:
    std::vector<WindowID> order_;
    std::unordered_map<WindowID, PlacementRule> appliedRules_;
    struct Placed {
        std::string display;
        // The comparison that last saw the window.
        std::uint64_t seen = 0;
    };
    // Kept from one comparison to the next and updated in place, so a pass where nothing moved
    // allocates nothing for it.
    std::unordered_map<WindowID, Placed> topology_;
    std::uint64_t comparisons_ = 0;
    std::unordered_set<WindowID> suppressed_;
};

} // namespace quillmar
