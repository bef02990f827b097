#pragma once

// User-visible titles of the enumerations, the settings sections and the overlay tints.
// Each is the localized raw value, so a stored setting, a menu item and a picker entry agree.

#include "models/DragModifier.hpp"
#include "models/Localizer.hpp"
#include "models/RawEnum.hpp"

#include <string>
#include <string_view>

namespace quillmar {

// Works for every raw-valued enumeration: Snap, Tiling, Appearance, StackRevealMode, PreviewSize and
// SettingsSection.
template <RawEnum E>
std::string title(E value, const Localizer& localizer = Localizer{}) {
    return localizer.text(rawValue(value));
}

// The modifier keys by this desktop's names, as shortcut labels show them ("Alt", "Super"); the stored
// raw values keep the names they have always had.
std::string title(DragModifier value, const Localizer& localizer = Localizer{});

// "Blue", "Mint" and "Purple" have titles of their own; any other name, stored or mistyped,
// shows as "Accent".
std::string tintTitle(std::string_view tint, const Localizer& localizer = Localizer{});

} // namespace quillmar
