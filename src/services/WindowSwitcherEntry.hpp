#pragma once

// One tile of the window switcher: a managed window, a window on another workspace, or an application
// with no window listed. Which one it is follows from the optional fields: `window` for the first,
// `cgWindowID` for the second, neither for the third.

#include "models/ManagedWindow.hpp"
#include "platform/AppIcons.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quillmar {

struct WindowSwitcherEntry {
    std::int32_t pid = 0;
    std::optional<ManagedWindow> window{};
    // The window server's number of a window on another workspace.
    std::optional<std::uint32_t> cgWindowID{};
    std::string application{};
    std::string title{};
    AppIcon icon{};
    // Shown before the title of a window entry.
    std::optional<std::string> note{};

    bool isWindow() const { return window.has_value() || cgWindowID.has_value(); }
};

} // namespace quillmar
