/*
 * Scores each display against a rectangle, and converts rectangles to and from fractions by
 * shifting by the area's origin and scaling by its size.
 */
#include "layouts/CoordinateConverter.hpp"

#include <cmath>
#include <cstddef>

namespace quillmar::CoordinateConverter {
namespace {

double sharedArea(Rect a, Rect b) {
    const Rect overlap = a.intersection(b);
    return overlap.isNull() ? 0 : overlap.width() * overlap.height();
}

double centreDistance(Rect a, Rect b) {
    const double dx = a.midX() - b.midX();
    const double dy = a.midY() - b.midY();
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

std::optional<DisplayInfo> display(Rect rect, const std::vector<DisplayInfo>& displays) {
    if (displays.empty())
        return std::nullopt;
    // The first display is the mark to beat, and the strict comparisons below keep the earlier one
    // on a full tie. A rectangle outside every display scores 0 throughout, so the nearest centre
    // decides.
    std::size_t chosen = 0;
    double bestScore = sharedArea(displays[0].bounds, rect);
    double bestDistance = centreDistance(displays[0].bounds, rect);
    for (std::size_t i = 1; i < displays.size(); ++i) {
        const double score = sharedArea(displays[i].bounds, rect);
        const double distance = centreDistance(displays[i].bounds, rect);
        if (score > bestScore || (score == bestScore && distance < bestDistance)) {
            chosen = i;
            bestScore = score;
            bestDistance = distance;
        }
    }
    return displays[chosen];
}

Rect normalize(Rect rect, Rect area) {
    // Guards the divisions below; in this negated form a NaN size ends here too.
    if (!(area.width() > 0 && area.height() > 0))
        return Rect(0, 0, 0, 0);
    // In an area at 100, 0 of 800 by 600, a rectangle at 300, 150 of 400 by 300 becomes 0.25,
    // 0.25, 0.5, 0.5.
    return Rect((rect.minX() - area.minX()) / area.width(), (rect.minY() - area.minY()) / area.height(),
                rect.width() / area.width(), rect.height() / area.height());
}

Rect denormalize(Rect fraction, Rect area) {
    return Rect(area.minX() + fraction.minX() * area.width(), area.minY() + fraction.minY() * area.height(),
                fraction.width() * area.width(), fraction.height() * area.height());
}

} // namespace quillmar::CoordinateConverter
