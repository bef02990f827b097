/*
 * Supplies the starting bindings, layouts and offer marks of a new settings record, with bindings
 * and their marks both drawn from ShortcutAction::defaults().
 */
#include "models/Preferences.hpp"

#include "models/DefaultLayouts.hpp"
#include "models/ShortcutAction.hpp"

namespace quillmar {

std::vector<std::string> Preferences::defaultOfferedDefaults() {
    std::vector<std::string> marks;
    // Marks follow the map's sorted key order, which counts when two records' lists are compared.
    for (const auto& [action, shortcut] : ShortcutAction::defaults())
        marks.push_back(action);
    const auto& layoutMarks = DefaultLayouts::offeredIDs();
    marks.insert(marks.end(), layoutMarks.begin(), layoutMarks.end());
    marks.emplace_back(DefaultLayouts::restoredBuiltInsMarker);
    return marks;
}

std::vector<CustomLayout> Preferences::defaultLayouts() {
    return DefaultLayouts::all();
}

std::map<std::string, Shortcut> Preferences::defaultShortcuts() {
    return ShortcutAction::defaults();
}

} // namespace quillmar
