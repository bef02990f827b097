/*
 * Brings loaded preferences up to date with the built-in shortcuts and layouts. Markers in
 * offeredDefaults record what was already offered, so a default the user removed does not return
 * on each start. The repair of collapsed zones runs last, over the layouts the earlier steps
 * leave, and keeps no marker, so it is repeated on each call.
 */
#include "app/AppCoordinator.hpp"

#include "models/DefaultLayouts.hpp"

#include <algorithm>

namespace quillmar {

namespace {

// Lower limit for a zone's width and height, in the units of its rect: a width of 0.005 counts as
// collapsed, 0.02 does not.
constexpr double collapsedZone = 0.01;

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void seedShortcuts(Preferences& preferences) {
    // Ascending identifier order, so the offered marks come out the same on every start.
    for (const auto& [id, shortcut] : ShortcutAction::defaults()) {
        if (contains(preferences.offeredDefaults, id))
            continue;
        const bool bound = preferences.shortcuts.contains(id);
        const bool keysTaken = std::any_of(preferences.shortcuts.begin(), preferences.shortcuts.end(),
                                           [&](const auto& binding) { return binding.second == shortcut; });
        // Needs both: an action the user has bound keeps its keys, and keys used by another action
        // are not given out twice.
        if (!bound && !keysTaken)
            preferences.shortcuts[id] = shortcut;
        // Marked even when nothing was bound: a default whose keys were taken is not tried again
        // after they become free.
        preferences.offeredDefaults.push_back(id);
    }
}

void seedLayoutsByName(Preferences& preferences) {
    for (const CustomLayout& builtIn : DefaultLayouts::all()) {
        // The prefix keeps layout markers apart from the shortcut ids in the same list: a layout
        // named Eight is marked as layout.Eight.
        const std::string marker = "layout." + builtIn.name;
        if (contains(preferences.offeredDefaults, marker))
            continue;
        // A built-in kept under another name still has its id: adding it again would give two
        // layouts one id.
        const bool present = std::any_of(preferences.layouts.begin(), preferences.layouts.end(),
                                         [&](const CustomLayout& layout) {
                                             return layout.name == builtIn.name || layout.id == builtIn.id;
                                         });
        if (!present)
            preferences.layouts.push_back(builtIn);
        preferences.offeredDefaults.push_back(marker);
    }
}

void restoreMissingBuiltIns(Preferences& preferences) {
    // One marker covers the whole step. On its single run it can put back built-ins that were
    // offered before and deleted; those deleted afterwards stay deleted.
    if (contains(preferences.offeredDefaults, DefaultLayouts::restoredBuiltInsMarker))
        return;
    const auto missing = DefaultLayouts::missing(preferences.layouts);
    // Put in front of the existing layouts, in the order missing() gives, while
    // seedLayoutsByName() appends.
    preferences.layouts.insert(preferences.layouts.begin(), missing.begin(), missing.end());
    preferences.offeredDefaults.emplace_back(DefaultLayouts::restoredBuiltInsMarker);
}

void repairCollapsedZones(Preferences& preferences) {
    for (const CustomLayout& builtIn : DefaultLayouts::all()) {
        // Found by id, so a built-in the user renamed is repaired as well, and a layout of the
        // user's own is left alone.
        const auto layout =
            std::find_if(preferences.layouts.begin(), preferences.layouts.end(),
                         [&](const CustomLayout& candidate) { return candidate.id == builtIn.id; });
        if (layout == preferences.layouts.end())
            continue;
        const bool collapsed = std::any_of(layout->zones.begin(), layout->zones.end(), [](const Zone& zone) {
            return zone.rect.width() < collapsedZone || zone.rect.height() < collapsedZone;
        });
        // One collapsed zone replaces the whole set, including zones the user had moved; the
        // layout's name and other fields stay.
        if (collapsed)
            layout->zones = builtIn.zones;
    }
}

} // namespace

Preferences AppCoordinator::seeded(Preferences loaded) {
    seedShortcuts(loaded);
    seedLayoutsByName(loaded);
    restoreMissingBuiltIns(loaded);
    repairCollapsedZones(loaded);
    return loaded;
}

} // namespace quillmar
