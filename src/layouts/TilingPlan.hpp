#pragma once

// Turns a display's tiling frames into frame requests for the windows that should fill them.

#include "models/FrameRequest.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"

#include <optional>
#include <vector>

namespace quillmar::TilingPlan {

// Whether a window standing at `frame` already occupies `tile`: every edge within 2 points, inclusive.
bool inPlace(Rect frame, Rect tile);

// Members and frames paired in order, as far as the shorter list goes, each a resizing request anchored
// in `usable` (when given). `skipInPlace` leaves out the windows that already stand in their tile.
std::vector<FrameRequest> requests(const std::vector<ManagedWindow>& members, const std::vector<Rect>& frames,
                                   std::optional<Rect> usable, bool skipInPlace);

} // namespace quillmar::TilingPlan
