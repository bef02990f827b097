/*
 * Carries the window order, the applied rules and the tiled displays over from one discovery to
 * the next. Only arrange writes the order, so ordered answers by the latest arrange call.
 * planRules records the rules that are already satisfied, while a rule that needs a move is
 * recorded when ruleApplied is called. arrangementChanged uses up the suppressed windows, so
 * suppressDisplayChange has to be called before the comparison it is meant for.
 */
#include "app/AutomaticPass.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace quillmar {

// With order A, B, C and a discovery of C, D, A while B's application is hidden, the new order is
// A, B, C, D and the answer is A, C, D. Were B not hidden, it would lose its place and come back
// last.
std::vector<ManagedWindow> AutomaticPass::arrange(std::vector<ManagedWindow> discovered,
                                                  const std::unordered_set<std::int32_t>& hiddenPids) {
    struct Listing {
        ManagedWindow* window;
        bool placed = false;
    };
    // The first listing of a window wins.
    std::unordered_map<WindowID, Listing> listed;
    // The map points into `discovered`, which must not grow or shrink until the last window is
    // placed.
    listed.reserve(discovered.size());
    for (ManagedWindow& window : discovered)
        listed.try_emplace(window.id, Listing{&window});

    std::vector<WindowID> order;
    order.reserve(order_.size() + listed.size());
    std::vector<ManagedWindow> windows;
    windows.reserve(listed.size());
    const auto place = [&](const WindowID& id) {
        const auto found = listed.find(id);
        if (found == listed.end() || found->second.placed)
            return false;
        // Marked before the move, so that neither a second listing nor the later pass over the
        // discovery takes a window already moved from.
        found->second.placed = true;
        order.push_back(id);
        windows.push_back(std::move(*found->second.window));
        return true;
    };
    // The order holds each window once, so a hidden one is met once.
    for (const WindowID& id : order_)
        if (!place(id) && hiddenPids.contains(id.pid) && !listed.contains(id))
            order.push_back(id);
    // New windows, in their discovery order; a taken window's identifier is still there to read.
    static_assert(std::is_trivially_copyable_v<WindowID>);
    for (const ManagedWindow& window : discovered)
        place(window.id);
    order_ = std::move(order);
    return windows;
}

std::vector<ManagedWindow> AutomaticPass::ordered(const std::vector<ManagedWindow>& windows) const {
    std::unordered_map<WindowID, const ManagedWindow*> byID;
    byID.reserve(windows.size());
    for (const ManagedWindow& window : windows)
        byID.try_emplace(window.id, &window);
    std::vector<ManagedWindow> list;
    list.reserve(windows.size());
    // Windows the order does not hold are left out, not appended.
    for (const WindowID& id : order_)
        if (const auto found = byID.find(id); found != byID.end())
            list.push_back(*found->second);
    return list;
}

RuleStep::Plan AutomaticPass::planRules(const std::vector<ManagedWindow>& windows,
                                        const std::vector<DisplayInfo>& displays,
                                        const Preferences& preferences,
                                        const std::unordered_map<WindowID, Detachment>& detached,
                                        std::string_view locale) {
    RuleStep::Plan plan =
        RuleStep::plan(RuleStep::Input{windows, displays, preferences, detached, appliedRules_, locale});
    // The rule is moved out of the plan, so the returned plan's satisfied entries keep only their
    // identifiers usable.
    for (auto& [id, rule] : plan.satisfied)
        appliedRules_[id] = std::move(rule);
    return plan;
}

void AutomaticPass::ruleApplied(const WindowID& id, const PlacementRule& rule) {
    appliedRules_.insert_or_assign(id, rule);
}

void AutomaticPass::ruleWithdrawn(const WindowID& id) {
    appliedRules_.erase(id);
}

void AutomaticPass::forgetRules() {
    appliedRules_.clear();
}

bool AutomaticPass::arrangementChanged(const std::vector<const ManagedWindow*>& tileable) {
    // Windows placed by hand moved where the user wanted: their display change is no new arrangement.
    const auto considered = [&](const WindowID& id) { return !suppressed_.contains(id); };
    // A fresh number for each call: entries still carrying an older one after the loop belong to
    // windows no longer tileable.
    const std::uint64_t comparison = ++comparisons_;
    bool changed = false;
    for (const ManagedWindow* window : tileable) {
        const std::string_view display =
            window->display ? std::string_view(*window->display) : std::string_view();
        auto [entry, added] = topology_.try_emplace(window->id);
        Placed& placed = entry->second;
        if (added || placed.display != display) {
            // The display is recorded even for a suppressed window; otherwise its move would count
            // as a change one comparison later.
            changed = changed || considered(window->id);
            placed.display = display;
        }
        placed.seen = comparison;
    }
    std::erase_if(topology_, [&](const auto& entry) {
        if (entry.second.seen == comparison)
            return false;
        changed = changed || considered(entry.first);
        return true;
    });
    // A suppression lasts for one comparison, whether or not its window moved.
    suppressed_.clear();
    return changed;
}

void AutomaticPass::suppressDisplayChange(const WindowID& id) {
    suppressed_.insert(id);
}

void AutomaticPass::forgetArrangement() {
    // Each tileable window then counts as added at the next comparison, which reports a change
    // unless all of them are suppressed or there are none.
    topology_.clear();
}

void AutomaticPass::retain(const std::unordered_set<WindowID>& retained) {
    std::erase_if(appliedRules_, [&](const auto& entry) { return !retained.contains(entry.first); });
}

} // namespace quillmar
