#pragma once

// Where a dragged window goes for a pointer location: a snap position picked by the display edge or
// corner under the pointer, else a zone of the custom layout offered for dragging on that display.
// Pure functions over the displays and preferences the caller read.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/DragModifier.hpp"
#include "models/Preferences.hpp"
#include "models/Rect.hpp"
#include "models/Snap.hpp"
#include "services/DragMonitor.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::DragTargets {

// The event modifier flag that must be held; 0 when none is required.
std::uint64_t requiredFlag(DragModifier modifier);

// The snap position for `p` within `threshold` of the edges of `bounds` (inclusive): corners first (top
// before bottom, left before right), then the sides; with `thirds`, left and right give the outer
// thirds, the top the centre column and the bottom the bottom row; without, halves and the top maximizes.
// None away from every edge.
std::optional<Snap> edgePosition(Point p, Rect bounds, double threshold, bool thirds);

// The layout whose zones are drag targets on the display: the first marked for dragging that belongs to
// it, else the first marked one that belongs to no display; a layout of another display never counts.
const CustomLayout* dragLayout(const std::vector<CustomLayout>& layouts, const std::string& displayID);

// The frame of the last zone whose rectangle on the area, gaps ignored, contains `p`; none when none does.
std::optional<Rect> zoneFrame(const CustomLayout& layout, Rect usable, Point p);

// The target for a pointer at `p` with these event modifier flags, or none: the first display whose
// bounds contain `p`, the required modifier, an edge position in the display's `area` with the
// preferences' gap, else (with custom drag on) a zone of the display's drag layout.
std::optional<DragMonitor::Target> target(Point p, std::uint64_t modifiers,
                                          const std::vector<DisplayInfo>& displays,
                                          const Preferences& preferences,
                                          const std::function<Rect(const DisplayInfo&)>& area);

} // namespace quillmar::DragTargets
