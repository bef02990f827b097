#pragma once

// The window server's own list of windows: stacking order, window numbers, other workspaces' windows.
// The ordering and matching functions are pure: they work on a list the caller has already read, so they
// run and test without a window system. The list queries read it through the platform.

#include "models/ManagedWindow.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"
#include "platform/WindowList.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar::WindowServer {

// The window server's current list for the given option bits, front to back. Fully transparent entries
// and entries without a window number, an owner or bounds are left out; an unavailable list is empty.
// Nothing is cached: every call asks afresh.
std::vector<VisibleWindow> windows(WindowList& list, std::uint32_t options);
// The on-screen windows without desktop elements.
std::vector<VisibleWindow> visibleWindows(WindowList& list);
// The windows of every workspace, on screen or not, without desktop elements.
std::vector<VisibleWindow> allWindows(WindowList& list);

// The managed windows reordered back to front (frontmost last). A window's depth is the index of the
// one on-screen entry of its process whose frame lies within 3 points of its own on minX, minY, width
// and height. A window with no such entry or several goes to the back, unless it is the focused window,
// which then goes to the front. The sort is stable, so windows of equal depth keep their input order.
std::vector<ManagedWindow> backToFront(const std::vector<ManagedWindow>& windows,
                                       const std::vector<VisibleWindow>& visible,
                                       const std::optional<WindowID>& focused);

// The window-server entry of one managed window: among the ordinary-layer entries of its process whose
// origin lies within 6 points of the window's, the only one that also has its size within 6 points,
// else the only one at all. An ambiguous match is no match.
std::optional<VisibleWindow> matchingWindow(const ManagedWindow& window,
                                            const std::vector<VisibleWindow>& list);

} // namespace quillmar::WindowServer
