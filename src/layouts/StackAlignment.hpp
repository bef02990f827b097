#pragma once

// Where the members of a placed stack or cascade belong once their real sizes are known. A window
// with a fixed or minimum size does not take the planned size, so the strips are computed again from
// the sizes the windows have; a slot always keeps its window's size, so aligning only moves windows.

#include "layouts/TilingEngine.hpp"
#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"

#include <vector>

namespace quillmar::StackAlignment {

// One slot per frame, in stack order (back to front); empty when the area has no room.
std::vector<Rect> slots(const std::vector<Rect>& frames, Rect area, TilingEngine::StackStyle style,
                        StackRevealMode mode, bool cascade);

// Whether a frame stands in its slot: every edge within 2 points.
bool inSlot(Rect frame, Rect slot);

// Whether a window that was moved into its slot reached it: the origin within 2 points.
bool reachedSlot(Rect frame, Rect slot);

} // namespace quillmar::StackAlignment
