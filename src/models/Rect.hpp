#pragma once

// Double-precision points, sizes and rectangles in the one global screen space
// (origin at the top-left of the first screen, y growing downwards).
//
// The accessors follow the usual graphics conventions: min/max/mid and width/height are
// standardized, so a rectangle with a negative width reads as the same area turned around.
// Equality is exact and field-wise; NaN equals nothing.

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmar {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // The rectangle that two disjoint rectangles intersect in.
    static constexpr Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double midX() const { return (minX() + maxX()) / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }

    Rect standardized() const { return Rect(minX(), minY(), width(), height()); }

    // Null when the rectangles share no area; rectangles that only touch along an edge are disjoint.
    Rect intersection(const Rect& other) const {
        if (isNull() || other.isNull())
            return null();
        const double left = std::max(minX(), other.minX());
        const double right = std::min(maxX(), other.maxX());
        const double top = std::max(minY(), other.minY());
        const double bottom = std::min(maxY(), other.maxY());
        if (!(left < right) || !(top < bottom))
            return null();
        return Rect(left, top, right - left, bottom - top);
    }
    bool intersects(const Rect& other) const { return !intersection(other).isNull(); }

    // Inclusive of the top and left edges, exclusive of the bottom and right ones.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    Rect insetBy(double dx, double dy) const {
        return Rect(minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy);
    }
    Rect offsetBy(double dx, double dy) const {
        return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace quillmar
