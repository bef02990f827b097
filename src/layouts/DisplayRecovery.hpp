#pragma once

// Brings back windows whose display went away: to the same relative place when their display returns,
// or, while it stays away, once onto the display they overlap most when no display shows them.

#include "models/Detachment.hpp"
#include "models/DisplayInfo.hpp"
#include "models/FrameRequest.hpp"
#include "models/ManagedWindow.hpp"
#include "models/WindowID.hpp"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar::DisplayRecovery {

// A window's frame on another display: the same position relative to the usable rectangles, the same
// size, fitted into the target's usable rectangle. Its source is the display it overlaps most.
Rect transferred(Rect frame, const std::vector<DisplayInfo>& displays, const DisplayInfo& target);
// The request that puts the window at its transferred frame, anchored in the target's usable rectangle.
FrameRequest transfer(const ManagedWindow& window, const std::vector<DisplayInfo>& displays,
                      const DisplayInfo& target);

// Whether `displays` together show every point of `area`: a display whose area others still show was
// split, joined or renamed rather than unplugged.
bool covered(Rect area, const std::vector<DisplayInfo>& displays);

// The display of `snapshot` that `frame` belongs to, when that display is not among `now`.
std::optional<DisplayInfo> goneDisplay(Rect frame, const std::vector<DisplayInfo>& snapshot,
                                       const std::vector<DisplayInfo>& now);

struct Plan {
    // In window order.
    std::vector<FrameRequest> requests{};
    // Put back on their own display: their detachment ends.
    std::vector<WindowID> returned{};
    // Moved onto another display: not again until the displays change.
    std::vector<WindowID> relocated{};
};

Plan plan(const std::vector<ManagedWindow>& windows, const std::unordered_map<WindowID, Detachment>& detached,
          const std::unordered_set<WindowID>& relocationAttempted, const std::vector<DisplayInfo>& displays);

} // namespace quillmar::DisplayRecovery
