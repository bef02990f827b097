#pragma once

// Which managed window a drag holds. Other applications' mouse events never name their window, so at
// mouse-down the windows with their title strip under the pointer become candidates, and a candidate
// is the dragged one once it is seen moving with the pointer. Pure functions over values the caller
// has already read.

#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"
#include "services/DragMonitor.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace quillmar::DragCandidates {

// At most this many candidates are probed per sampling task, so a pile of windows costs no more.
inline constexpr std::size_t probeLimit = 5;

// Whether `p` lies in the window's title strip: 8 points in from either side, from 2 to 52 points
// below the top edge, never below the bottom edge; every bound inclusive.
bool inTitleStrip(Rect frame, Point p);

// The eligible windows whose title strip holds `p`, the focused window first (even when `windows`
// lacks it), the others in the order of `windows`.
std::vector<ManagedWindow> underPointer(const std::vector<ManagedWindow>& windows,
                                        const std::optional<ManagedWindow>& focused, Point p);

// The only entry of the window's process whose frame lies within 3 points of the window's on minX, minY,
// width and height, any layer; none when no entry or several do.
std::optional<WindowServer::VisibleWindow> visibleEntry(const ManagedWindow& window,
                                                        const std::vector<WindowServer::VisibleWindow>& list);

// The candidates one sampling task probes: the focused window first, the rest in their order, at most
// `probeLimit`.
std::vector<DragMonitor::Candidate> probed(std::vector<DragMonitor::Candidate> candidates,
                                           const std::optional<WindowID>& focused);

// Whether a window that went from `from` to `to` while the pointer moved by `pointerMove` is being
// dragged by it: the same size (within 3 points), both moves at least `sensitivity` long, and pointing
// the same way (cosine above 0.75).
bool followsPointer(Rect from, Rect to, Point pointerMove, double sensitivity);

} // namespace quillmar::DragCandidates
