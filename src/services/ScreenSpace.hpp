#pragma once

// The platform reports screens and the pointer with the origin at the bottom-left corner of the first
// screen and y growing upwards; every frame of ours is global, with the origin at that screen's top-left
// corner and y growing downwards. The two mirror each other about the first screen's top, so one
// function turns either way.

#include "models/Rect.hpp"
#include "platform/Screens.hpp"

#include <vector>

namespace quillmar::ScreenSpace {

// The maximum y of the first screen's frame, or 0 without screens.
double firstScreenTop(const std::vector<ScreenDescription>& screens);
double firstScreenTop(Screens& screens);

Rect mirrored(const Rect& rect, double top);
Point mirrored(Point point, double top);

} // namespace quillmar::ScreenSpace
