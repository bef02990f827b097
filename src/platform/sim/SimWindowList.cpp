/*
 * Answers window-list queries from the state of a simulated desktop. A query walks the desktop's
 * z-order, turns the eligible windows into entries, sorts those by layer and then splices in the
 * injected raw entries. Nothing is cached between queries, so a list shows the desktop as it
 * stands at the call.
 */
#include "platform/sim/SimWindowList.hpp"

#include <algorithm>
#include <utility>

namespace quillmar {

std::optional<std::vector<WindowListEntry>> SimWindowList::copyWindowInfo(std::uint32_t options) {
    // Counted ahead of the availability check, so queries that get no answer count too.
    ++queries_;
    if (unavailable_)
        return std::nullopt;
    const bool onScreenOnly = (options & WindowListOption::onScreenOnly) != 0;

    std::vector<std::pair<std::int64_t, WindowListEntry>> derived;
    for (const AXElement window : desktop_.zOrder()) {
        if (auto listed = entry(window, onScreenOnly))
            derived.emplace_back(listed->layer.value_or(0), std::move(*listed));
    }
    // Higher layers lie in front; within a layer the desktop's own order holds.
    std::stable_sort(derived.begin(), derived.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<WindowListEntry> list;
    for (auto& item : derived)
        list.push_back(std::move(item.second));
    // Applied in the order of injection, each to the list as grown so far: of two entries injected
    // at position 0, the later comes first. They join after the filter and the sort, so neither
    // the options nor their own layer affects them.
    for (const auto& [position, raw] : injected_)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), raw);
    return list;
}

void SimWindowList::inject(WindowListEntry entry, std::size_t position) {
    injected_.emplace_back(position, std::move(entry));
}

std::optional<WindowListEntry> SimWindowList::entry(AXElement window, bool onScreenOnly) {
    if (desktop_.isClosed(window))
        return std::nullopt;
    const std::int32_t owner = desktop_.windowOwner(window);
    if (owner == 0)
        return std::nullopt;
    const SimWindow& state = desktop_.window(window);
    const bool onScreen =
        !state.minimized && !desktop_.app(owner).hidden && state.space == desktop_.currentSpace();
    if (onScreenOnly && !onScreen)
        return std::nullopt;

    WindowListEntry listed;
    listed.alpha = state.alpha;
    listed.number = windowNumber(window);
    listed.ownerPID = owner;
    listed.bounds = state.frame;
    listed.layer = state.layer;
    if (screenRecording_ || owner == desktop_.currentProcessIdentifier())
        listed.name = state.title;
    listed.isOnscreen = onScreen;
    return listed;
}

} // namespace quillmar
