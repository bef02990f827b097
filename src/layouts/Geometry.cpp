#include "layouts/Geometry.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar::Geometry {
namespace {

// Unit edges beyond these count as lying on the area's border.
constexpr double innerLow = 0.0001;
constexpr double innerHigh = 0.9999;
// Screen edges closer than this to the area's border snap to it; also the nudge before flooring,
// so that a half point computed a hair short (475.49999999) still rounds up the way 475.5 does.
constexpr double pointSlack = 0.0000001;

double roundEdge(double edge, double lo, double hi) {
    if (std::fabs(edge - lo) < pointSlack)
        return lo;
    if (std::fabs(edge - hi) < pointSlack)
        return hi;
    double rounded = std::floor((edge + 0.5) + pointSlack);
    if (rounded < lo)
        rounded = lo;
    if (rounded > hi)
        rounded = hi;
    return rounded;
}

} // namespace

Rect cell(Rect fraction, Rect area, double gap) {
    const double rawX = area.minX() + fraction.minX() * area.width();
    const double rawY = area.minY() + fraction.minY() * area.height();
    const double rawWidth = area.width() * fraction.width();
    const double rawHeight = area.height() * fraction.height();

    const double half = gap > 0 ? gap * 0.5 : 0;
    // An inset never takes a side below 1 point.
    const double ix = std::min(std::max((rawWidth - 1) * 0.5, 0.0), half);
    const double iy = std::min(std::max((rawHeight - 1) * 0.5, 0.0), half);

    const bool leftInner = fraction.minX() > innerLow;
    const bool topInner = fraction.minY() > innerLow;
    const bool rightInner = fraction.maxX() < innerHigh;
    const bool bottomInner = fraction.maxY() < innerHigh;

    double width = rawWidth;
    if (leftInner)
        width -= ix;
    if (rightInner)
        width -= ix;
    double height = rawHeight;
    if (topInner)
        height -= iy;
    if (bottomInner)
        height -= iy;
    const Rect inset(leftInner ? rawX + ix : rawX, topInner ? rawY + iy : rawY, width, height);

    const double left = roundEdge(inset.minX(), area.minX(), area.maxX());
    const double right = roundEdge(inset.maxX(), area.minX(), area.maxX());
    const double top = roundEdge(inset.minY(), area.minY(), area.maxY());
    const double bottom = roundEdge(inset.maxY(), area.minY(), area.maxY());
    if (left < right && top < bottom)
        return Rect(left, top, right - left, bottom - top);
    // Rounding collapsed the cell: the unrounded frame is the better answer.
    return inset;
}

Rect fit(Rect rect, Rect area) {
    const double width = std::min(rect.width(), area.width());
    const double height = std::min(rect.height(), area.height());
    const double x = std::min(area.maxX() - width, std::max(rect.minX(), area.minX()));
    const double y = std::min(area.maxY() - height, std::max(rect.minY(), area.minY()));
    return Rect(x, y, width, height);
}

Point anchor(Size size, Rect target, Rect container) {
    double x = target.minX();
    if (std::fabs(target.maxX() - container.maxX()) < std::fabs(target.minX() - container.minX()))
        x = target.maxX() - size.width;
    double y = target.minY();
    if (std::fabs(target.maxY() - container.maxY()) < std::fabs(target.minY() - container.minY()))
        y = target.maxY() - size.height;

    x = std::min(std::max(container.minX(), container.maxX() - size.width), std::max(x, container.minX()));
    y = std::min(std::max(container.minY(), container.maxY() - size.height), std::max(y, container.minY()));
    return Point{x, y};
}

Rect inset(Rect usable, double margin) {
    const double limit = std::max(0.0, margin);
    const double dx = std::min(limit, std::max(0.0, (usable.width() - 1) / 2));
    const double dy = std::min(limit, std::max(0.0, (usable.height() - 1) / 2));
    return Rect(usable.minX() + dx, usable.minY() + dy, usable.width() - 2 * dx, usable.height() - 2 * dy);
}

bool approximatelyEqual(Rect a, Rect b, double tolerance) {
    // Written as `<=` so that a NaN difference fails every test.
    return std::fabs(a.minX() - b.minX()) <= tolerance && std::fabs(a.minY() - b.minY()) <= tolerance &&
           std::fabs(a.width() - b.width()) <= tolerance && std::fabs(a.height() - b.height()) <= tolerance;
}

} // namespace quillmar::Geometry
