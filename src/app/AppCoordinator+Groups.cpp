#include "app/AppCoordinator.hpp"

#include "services/WorkspaceMatcher.hpp"

#include <algorithm>

namespace quillmar {

void AppCoordinator::refreshGroups(const std::unordered_set<WindowID>& retaining) {
    const std::vector<SavedGroup> saved = preferences().namedGroups.value_or(std::vector<SavedGroup>{});
    std::unordered_set<UUID> savedIDs;
    for (const SavedGroup& group : saved)
        savedIDs.insert(group.id);

    std::vector<WindowGroup> list = groups.get();
    for (WindowGroup& group : list) {
        std::erase_if(group.members, [&](const WindowID& id) { return !retaining.contains(id); });
        std::erase_if(group.originalFrames,
                      [&](const auto& entry) { return !retaining.contains(entry.first); });
    }
    // A named group lives as long as its saved group; any other goes with its last window.
    std::erase_if(list, [&](const WindowGroup& group) {
        return group.members.empty() && !savedIDs.contains(group.id);
    });

    for (const SavedGroup& group : saved) {
        std::vector<WindowID> matched;
        for (const auto& match : WorkspaceMatcher::matches(group.windows, windows.get()))
            if (match)
                matched.push_back(*match);
        const auto live = std::find_if(
            list.begin(), list.end(), [&](const WindowGroup& candidate) { return candidate.id == group.id; });
        if (live == list.end()) {
            list.push_back(WindowGroup{group.id, group.name, std::move(matched), {}, 0});
            continue;
        }
        for (const WindowID& id : matched)
            if (std::find(live->members.begin(), live->members.end(), id) == live->members.end())
                live->members.push_back(id);
    }
    groups = std::move(list);
}

} // namespace quillmar

namespace quillmar {

namespace {

bool listed(const std::vector<ManagedWindow>& list, const WindowID& id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const ManagedWindow& window) { return window.id == id; });
}

} // namespace

std::optional<WindowGroup> AppCoordinator::group(const UUID& id) const {
    const auto& list = groups.get();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const WindowGroup& group) { return group.id == id; });
    if (found == list.end())
        return std::nullopt;
    return *found;
}

void AppCoordinator::createGroup(const std::string& name) {
    const std::vector<ManagedWindow> candidates = actionWindows();
    if (candidates.empty())
        return;
    WindowGroup made{UUID::random(), name, {}, {}, 0};
    SavedGroup saved{made.id, name, {}};
    for (const ManagedWindow& window : candidates) {
        made.members.push_back(window.id);
        // A window on a display that is gone cannot be identified later: it stays in the live group only.
        if (auto assigned = assignment(window, windows.get()))
            saved.windows.push_back(std::move(*assigned));
    }
    updatePreferences([&](Preferences& settings) {
        if (!settings.namedGroups)
            settings.namedGroups.emplace();
        settings.namedGroups->push_back(saved);
    });
    const UUID id = made.id;
    groups.mutate([&](std::vector<WindowGroup>& list) { list.push_back(std::move(made)); });
    activeGroup = id;
}

void AppCoordinator::selectGroup(const UUID& id) {
    const auto found = group(id);
    if (!found)
        return;
    activeGroup = id;
    // Closed members too: the next automatic pass prunes the selection to listed windows.
    selection = std::unordered_set<WindowID>(found->members.begin(), found->members.end());
}

void AppCoordinator::activateGroup(const WindowGroup& group) {
    if (!trusted.get())
        return;
    const auto& list = windows.get();
    const auto first = std::find_if(group.members.begin(), group.members.end(),
                                    [&](const WindowID& member) { return listed(list, member); });
    if (first == group.members.end())
        return;
    const WindowID member = *first;
    activeGroup = group.id;
    activate(member);
}

void AppCoordinator::cycleGroup(int step) {
    if (!trusted.get() || !activeGroup.get())
        return;
    const auto found = group(*activeGroup.get());
    if (!found)
        return;
    std::vector<WindowID> live;
    for (const WindowID& member : found->members)
        if (listed(windows.get(), member))
            live.push_back(member);
    if (live.empty())
        return;
    const auto count = static_cast<std::int64_t>(live.size());
    std::int64_t start = ((found->index % count) + count) % count;
    if (focused.get())
        if (const auto at = std::find(live.begin(), live.end(), focused.get()->id); at != live.end())
            start = at - live.begin();
    const std::int64_t next = ((start + step) % count + count) % count;
    groups.mutate([&](std::vector<WindowGroup>& list) {
        for (WindowGroup& entry : list)
            if (entry.id == found->id)
                entry.index = next;
    });
    activate(live[static_cast<std::size_t>(next)]);
}

void AppCoordinator::deleteGroup(const UUID& id) {
    const auto found = group(id);
    if (!found || busy.get())
        return;
    if (trusted.get() && !found->originalFrames.empty()) {
        // The windows go back first; the group goes once they have.
        activeGroup = id;
        unstack([alive = guard_.weak(), this, id] {
            if (alive)
                removeGroup(id);
        });
        return;
    }
    removeGroup(id);
}

void AppCoordinator::removeGroup(const UUID& id) {
    groups.mutate([&](std::vector<WindowGroup>& list) {
        std::erase_if(list, [&](const WindowGroup& group) { return group.id == id; });
    });
    // Written back even when no saved group had the id, as every deletion is a change of the settings.
    updatePreferences([&](Preferences& settings) {
        if (settings.namedGroups)
            std::erase_if(*settings.namedGroups, [&](const SavedGroup& saved) { return saved.id == id; });
    });
    if (activeGroup.get() == id)
        activeGroup = std::nullopt;
}

} // namespace quillmar
