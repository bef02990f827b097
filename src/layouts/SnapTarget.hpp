#pragma once

// Where a snap position puts a window inside a tiling area. The snap commands and the placement
// rules' regions share it, so a rule's "Left Half" is the hot key's "Left Half".

#include "models/Rect.hpp"
#include "models/Snap.hpp"

#include <optional>

namespace quillmar::SnapTarget {

// A window of `size` centred in `area`, never starting above or left of it (a window larger than the
// area starts at its top-left corner). Not aligned to whole points: the window keeps its size.
Rect centered(Size size, Rect area);

// The frame of the position for a window now at `window`: the position's cell with the gap, or the
// centred frame for "Center". None for "Restore", which has no frame of its own.
std::optional<Rect> frame(Snap position, Rect window, Rect area, double gap);

} // namespace quillmar::SnapTarget
