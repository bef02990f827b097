/*
 * Computes snap frames: centering keeps the window's own size, while other positions take their
 * unit rectangle through Geometry::cell.
 */
#include "layouts/SnapTarget.hpp"

#include "layouts/Geometry.hpp"

#include <algorithm>

namespace quillmar::SnapTarget {

Rect centered(Size size, Rect area) {
    // A window 1200 wide in an area from 0 to 1000 would start at 500 - 600 = -100; the maximum
    // makes that 0.
    const double x = std::max(area.minX(), area.midX() - size.width / 2);
    const double y = std::max(area.minY(), area.midY() - size.height / 2);
    return Rect(x, y, size.width, size.height);
}

std::optional<Rect> frame(Snap position, Rect window, Rect area, double gap) {
    if (position == Snap::center)
        return centered(window.size, area);
    if (const auto unit = unitRect(position))
        return Geometry::cell(*unit, area, gap);
    return std::nullopt;
}

} // namespace quillmar::SnapTarget
