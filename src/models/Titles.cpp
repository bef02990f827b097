/*
 * Picks the key under which the localizer looks up a modifier or tint, and returns the text it
 * gives.
 */
#include "models/Titles.hpp"

namespace quillmar {

std::string title(DragModifier value, const Localizer& localizer) {
    switch (value) {
    case DragModifier::option:
        return localizer.text("Alt");
    case DragModifier::command:
        return localizer.text("Super");
    // Any other modifier uses its raw value as the key.
    default:
        return localizer.text(rawValue(value));
    }
}

std::string tintTitle(std::string_view tint, const Localizer& localizer) {
    if (tint == "Blue" || tint == "Mint" || tint == "Purple")
        return localizer.text(tint);
    return localizer.text("Accent");
}

} // namespace quillmar
