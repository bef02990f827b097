#pragma once

// The geometry of stack hovering: which members of a stack still overlap, which strip of a stacked
// window shows, whether a point lies in it, which window-server entry lies under the pointer when the
// accessibility interface cannot tell, and which windows cover a window. Pure functions.

#include "layouts/TilingEngine.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillmar::StackHoverTarget {

using Members = std::unordered_map<WindowID, Rect>;

// The members whose frame shares a positive area with another member's; frames that only touch along
// an edge or at a corner do not overlap.
Members overlappingMembers(const Members& members);

// The strip a group shows: a cascade its top and left edges; a stack its left edges when its mode asks
// for them, or when automatic on an area at least four times as wide as high; else its top edges.
TilingEngine::StackReveal reveal(StackRevealMode mode, Rect area, bool cascade);

// Whether the point lies inside the frame (half-open) and within the strip the reveal leaves visible.
bool isHeader(Point point, Rect frame, TilingEngine::StackReveal reveal);

struct Hit {
    ManagedWindow window;
    WindowServer::VisibleWindow entry;
};

// The window-server answer when the accessibility interface has none: the frontmost ordinary window
// containing the point, when exactly one member of its process matches its frame within 6 points and
// has the point in its strip there. `visible` is front to back.
std::optional<Hit> resolve(Point at, const std::vector<WindowServer::VisibleWindow>& visible,
                           const std::vector<ManagedWindow>& members,
                           const std::function<TilingEngine::StackReveal(const WindowID&)>& reveal);

// The ordinary windows in front of `above` that overlap it, in list order (front to back). When the
// list does not hold `above`, every entry counts as in front of it.
std::vector<WindowServer::VisibleWindow>
coveringWindows(const WindowServer::VisibleWindow& above,
                const std::vector<WindowServer::VisibleWindow>& list);

} // namespace quillmar::StackHoverTarget
