#pragma once

// The keyboard window switcher's decisions: the order of its tiles, which window-server entries stand
// for windows on other workspaces, which processes own a real window, and how the selection moves.

#include "models/ManagedWindow.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmar::SwitcherLogic {

// `left`/`previous` step back one tile, `right`/`next` forward one, `up`/`down` move by one row.
enum class Direction { left, right, up, down, next, previous };

// The new selection in a grid of `count` tiles laid out in `columns` columns, always within
// 0 ... count − 1 (0 when there are no tiles). Every direction wraps around.
int move(int index, Direction direction, int count, int columns);

// The managed windows frontmost first, minimized windows last in their input order.
std::vector<ManagedWindow> order(const std::vector<ManagedWindow>& windows,
                                 const std::vector<WindowServer::VisibleWindow>& visible,
                                 const std::optional<WindowID>& focused);

// "<pid>|<title>": how a minimized window is recognised among the window server's entries.
std::string minimizedKey(std::int32_t pid, const std::string& title);

// The entries of `all` to list as windows on other workspaces, in window-server order. `known` holds
// window numbers already listed; `minimizedTitles` holds minimizedKey() of the minimized windows.
std::vector<WindowServer::VisibleWindow>
otherSpaceWindows(const std::vector<WindowServer::VisibleWindow>& all, const std::set<std::uint32_t>& known,
                  const std::set<std::int32_t>& regularPIDs, const std::set<std::string>& minimizedTitles);

// The processes that own at least one real window, on screen or not.
std::set<std::int32_t> pidsWithWindows(const std::vector<WindowServer::VisibleWindow>& list);

} // namespace quillmar::SwitcherLogic
