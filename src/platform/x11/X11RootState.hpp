#pragma once

// What the window manager publishes on the root window: its managed clients, the active window and the
// current desktop (not its stacking list: front to back is the server's, see X11Stacking). Read in one
// round trip (two when a manager is named, to check that it still runs, and the manager is not the one
// seen last).

#include "platform/x11/X11Connection.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

struct X11RootState {
    // False when no EWMH window manager runs: then there are no managed windows at all.
    bool managerRunning = false;
    std::vector<xcb_window_t> clients;
    xcb_window_t active = XCB_NONE;
    std::optional<std::uint32_t> currentDesktop;
};

// `checkWindow` is the manager's check window as last seen: asked in the same batch as the root's
// properties, it spares the second round trip while the same manager runs. Updated to what was found.
X11RootState readRootState(X11Connection& connection, xcb_window_t& checkWindow);
X11RootState readRootState(X11Connection& connection);

// Whether a window on `desktop` shows on the current desktop (sticky windows show on every one).
bool onDesktop(std::optional<std::uint32_t> desktop, std::optional<std::uint32_t> currentDesktop);

} // namespace quillmar
