#pragma once

// Rectangle computations shared by every feature that turns fractions into frames or places a
// window: keeping them in one place is what makes windows placed by different features line up.

#include "models/Rect.hpp"

namespace quillmar::Geometry {

// The frame of a unit rectangle (fractions of `area`, top-left origin) with half of `gap` taken
// off every inner edge. Edges on the area's border keep it exactly; the others land on whole points.
Rect cell(Rect fraction, Rect area, double gap);

// `rect` shrunk to at most the area's size and pushed inside it; unchanged when it already fits.
Rect fit(Rect rect, Rect area);

// Origin for a window of `size` that should sit in `target`: it hugs whichever edge of the target
// lies nearer the matching edge of `container` (left and top on a tie), then is kept inside it.
Point anchor(Size size, Rect target, Rect container);

// `usable` inset on every side by `margin` (a negative one counts as none), never so far that less than
// one point remains in either dimension: the room a display offers its tiles and zones.
Rect inset(Rect usable, double margin);

// Whether origin and size differ by at most `tolerance` each; a NaN difference answers false.
bool approximatelyEqual(Rect a, Rect b, double tolerance);

} // namespace quillmar::Geometry
