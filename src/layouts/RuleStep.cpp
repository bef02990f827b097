/*
 * Turns placement rules into move requests for one pass over the windows. A window first has to
 * get past the filters, then its target display is settled, and the region decides between a snap
 * frame and a plain transfer to that display. The input is only read: rules that acted or had
 * nothing to do leave in applications and satisfied, and must come back as appliedRules for a rule
 * to act just once.
 */
#include "layouts/RuleStep.hpp"

#include "layouts/DisplayRecovery.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/RulesEngine.hpp"
#include "layouts/SnapTarget.hpp"

#include <algorithm>

namespace quillmar::RuleStep {

namespace {

// The pointer refers into `displays` and is valid only while that vector is unchanged.
const DisplayInfo* displayWithID(const std::vector<DisplayInfo>& displays, const std::string& id) {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [&](const DisplayInfo& display) { return display.id == id; });
    return found == displays.end() ? nullptr : &*found;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool waiting(const std::unordered_map<WindowID, Detachment>& detached, const WindowID& id) {
    const auto entry = detached.find(id);
    return entry != detached.end() && entry->second.waiting();
}

} // namespace

std::optional<Snap> effectiveRegion(const PlacementRule& rule) {
    if (rule.region == Snap::restore)
        return std::nullopt;
    return rule.region;
}

Plan plan(const Input& input) {
    const Preferences& preferences = input.preferences;
    Plan result;
    for (const ManagedWindow& window : input.windows) {
        if (!window.isEligible() || waiting(input.detached, window.id) ||
            contains(preferences.excluded, window.bundle))
            continue;
        const auto rule = RulesEngine::rule(window, preferences.rules, input.locale);
        if (!rule || rule->excluded)
            continue;
        // The whole rule is compared, not just the window's presence, so a rule that differs from
        // the recorded one acts again.
        if (const auto applied = input.appliedRules.find(window.id);
            applied != input.appliedRules.end() && applied->second == *rule)
            continue;

        // A rule that names a display never falls back to the window's current one when the named
        // display is absent.
        const DisplayInfo* target = nullptr;
        if (rule->display)
            target = displayWithID(input.displays, *rule->display);
        else if (window.display)
            target = displayWithID(input.displays, *window.display);
        // The rule waits for its display.
        if (!target)
            continue;

        const auto region = effectiveRegion(*rule);
        if (!region) {
            // With no region, only a change of display could move the window, so a rule without a
            // display or already on it is done.
            if (!rule->display || window.display == target->id) {
                result.satisfied.emplace_back(window.id, *rule);
                continue;
            }
            result.requests.push_back(DisplayRecovery::transfer(window, input.displays, *target));
        } else {
            const Rect area = Geometry::inset(target->usable, preferences.margin);
            // Restore, which has no frame, does not get here: effectiveRegion has already answered
            // none for it.
            const Rect frame = *SnapTarget::frame(*region, window.frame, area, preferences.gap);
            // Centering keeps the window's size, so only the other regions ask for the size to be
            // written.
            result.requests.push_back(
                FrameRequest{window.id, frame, target->usable, *region != Snap::center});
        }
        result.applications.emplace(window.id, *rule);
    }
    return result;
}

} // namespace quillmar::RuleStep
