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
