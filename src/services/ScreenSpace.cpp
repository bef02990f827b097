/*
 * Converts between the platform's upward y and the global downward y.
 */
#include "services/ScreenSpace.hpp"

namespace quillmar::ScreenSpace {

double firstScreenTop(const std::vector<ScreenDescription>& screens) {
    return screens.empty() ? 0 : screens.front().frame.maxY();
}

double firstScreenTop(Screens& screens) {
    return firstScreenTop(screens.screens());
}

// The old top edge becomes the origin: with top 1080, y 200 to 500 starts at 580.
Rect mirrored(const Rect& rect, double top) {
    return Rect(rect.minX(), top - rect.maxY(), rect.width(), rect.height());
}

Point mirrored(Point point, double top) {
    return Point{point.x, top - point.y};
}

} // namespace quillmar::ScreenSpace
