#pragma once

// The zone operations of the custom layout editor. Zones are unit rectangles (fractions of a display).

#include "models/Rect.hpp"

#include <vector>

namespace quillmar::ZoneGeometry {

// The largest rectangle on the grid of the zones' edges that no zone covers (overlaps up to 0.002
// are ignored); when there is none, a 0.35 square that steps diagonally with the number of zones.
Rect freeRect(const std::vector<Rect>& zones);

// Moves (`resizing` false) or resizes (`resizing` true) a zone by a drag delta in fractions,
// keeping it inside the unit square and, when resizing, at least 0.05 wide and high where it can.
Rect adjust(Rect zone, Size delta, bool resizing);

} // namespace quillmar::ZoneGeometry
