/*
 * Builds the display choices so that a stored display always has an option to select, even while
 * it is disconnected.
 */
#include "views/settings/Picker.hpp"

#include <algorithm>

namespace quillmar {

Picker<std::optional<std::string>> displayPicker(const std::optional<std::string>& stored,
                                                 const std::vector<DisplayInfo>& displays, std::string none,
                                                 std::string disconnected) {
    Picker<std::optional<std::string>> picker;
    picker.options.push_back({std::move(none), std::nullopt});
    // With nothing stored, no id compares equal, so the check below also needs `stored` to avoid
    // offering a disconnected entry for no display.
    const bool connected = std::any_of(displays.begin(), displays.end(),
                                       [&](const DisplayInfo& display) { return display.id == stored; });
    if (stored && !connected)
        picker.options.push_back({std::move(disconnected), stored});
    for (const DisplayInfo& display : displays)
        picker.options.push_back({display.name, display.id});
    picker.select(stored);
    return picker;
}

} // namespace quillmar
