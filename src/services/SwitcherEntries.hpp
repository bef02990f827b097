#pragma once

// What the window switcher lists, and the texts of its tiles. Pure: the caller reads the coordinator's
// state and the window server's lists and hands them in; icons are filled in by the caller.

#include "models/Localizer.hpp"
#include "models/ManagedWindow.hpp"
#include "models/RunningApp.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"
#include "services/WindowSwitcherEntry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::SwitcherEntries {

struct Sources {
    // The coordinator's windows in its stable order, and its focused window.
    std::vector<ManagedWindow> windows{};
    std::optional<WindowID> focused{};
    // The window server's on-screen list and its list of every workspace, front to back.
    std::vector<WindowServer::VisibleWindow> visible{};
    std::vector<WindowServer::VisibleWindow> all{};
    // Every regular running application, in the coordinator's order.
    std::vector<RunningApp> applications{};
};

// The managed windows front to back with the minimized ones last, then the titled windows on other
// workspaces, then the applications that own a real window but have no entry yet.
std::vector<WindowSwitcherEntry> collect(const Sources& sources, const Localizer& localizer);

// The window server's number of the entry's window on screen, for its thumbnail; none for an
// application, a minimized window or a window the on-screen list does not match unambiguously.
std::optional<std::uint32_t> thumbnailWindow(const WindowSwitcherEntry& entry,
                                             const std::vector<WindowServer::VisibleWindow>& visible);

// The tile's second line: "note — title" for a window with a note, else the title alone.
std::string tileTitle(const WindowSwitcherEntry& entry);
// Application, title and note (when there is one) joined by ", ", for assistive technologies.
std::string accessibilityLabel(const WindowSwitcherEntry& entry);

} // namespace quillmar::SwitcherEntries
