#pragma once

// The ordered display list that the whole system works with, made from the platform's screens:
// frames flipped into the global top-left space (y downwards), usable areas clipped to the safe
// area, and identifiers stable across launches where the platform knows the display's UUID.

#include "models/DisplayInfo.hpp"
#include "platform/Screens.hpp"

#include <vector>

namespace quillmar::ScreenManager {

// Ordered by left edge, then top edge. Screens without a display number are left out; only the
// platform's first screen is primary, so when that one is left out no display is. Main loop only.
std::vector<DisplayInfo> displays(Screens& screens);

} // namespace quillmar::ScreenManager
