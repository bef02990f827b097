#pragma once

// The sections of the settings window in sidebar order. The raw value is the English title and
// the key of the localized title; note that `layouts` is titled "Tiling".

#include "models/RawEnum.hpp"

#include <string_view>

namespace quillmar {

enum class SettingsSection {
    general,
    snapping,
    layouts,
    editor,
    shortcuts,
    applications,
    windows,
    workspaces,
    appearance,
    about,
};

template <>
struct RawEnumTraits<SettingsSection> {
    static constexpr std::array<std::string_view, 10> rawValues{
        "General",      "Snapping",      "Tiling",     "Layout Editor", "Shortcuts",
        "Applications", "Window Groups", "Workspaces", "Appearance",    "About",
    };
};

// The name of the section's sidebar symbol; empty for a value outside the enumeration.
constexpr std::string_view icon(SettingsSection section) {
    constexpr std::array<std::string_view, 10> icons{
        "gear",      "rectangle.split.2x1", "square.grid.2x2", "rectangle.dashed",       "keyboard",
        "macwindow", "square.on.square",    "folder",          "circle.lefthalf.filled", "info.circle",
    };
    const auto index = static_cast<std::size_t>(section);
    return index < icons.size() ? icons[index] : std::string_view{};
}

} // namespace quillmar
