/*
 * Finds room for a zone among existing ones and applies drags to a zone, all in fractions of the
 * unit square. The search cuts the square along the zones' edges, tries each rectangle those cuts
 * can form and keeps the largest that is big enough and uncovered. Both operations share one
 * minimum side length and hold no state.
 */
#include "layouts/ZoneGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace quillmar::ZoneGeometry {
namespace {

constexpr double minimumSide = 0.05;
constexpr double overlapSlack = 0.002;
constexpr double areaSlack = 0.000000001;

double unitClamped(double value) {
    return std::min(std::max(value, 0.0), 1.0);
}

// The distinct edges of one axis, clamped into the unit square and ascending, with 0 and 1 always present.
template <typename Edges>
std::vector<double> edgeList(const std::vector<Rect>& zones, Edges edges) {
    std::vector<double> list{0.0, 1.0};
    for (const Rect& zone : zones) {
        const auto [low, high] = edges(zone);
        // A NaN edge names no place and would break the sort's ordering.
        if (!std::isnan(low))
            list.push_back(unitClamped(low));
        if (!std::isnan(high))
            list.push_back(unitClamped(high));
    }
    std::sort(list.begin(), list.end());
    // Removes exact duplicates only. Edges that differ by a rounding error both stay, and the
    // sliver between them is later dropped for being under the minimum side.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// An overlap counts only when it exceeds the slack in both directions, so zones that share an
// edge, or cross it by 0.001, do not block the candidate.
bool covered(Rect candidate, const std::vector<Rect>& zones) {
    for (const Rect& zone : zones) {
        const Rect overlap = zone.intersection(candidate);
        if (!overlap.isNull() && overlap.width() > overlapSlack && overlap.height() > overlapSlack)
            return true;
    }
    return false;
}

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

Rect freeRect(const std::vector<Rect>& zones) {
    const auto columns = edgeList(zones, [](const Rect& r) { return std::pair{r.minX(), r.maxX()}; });
    const auto rows = edgeList(zones, [](const Rect& r) { return std::pair{r.minY(), r.maxY()}; });

    bool found = false;
    Rect best;
    double bestArea = 0;
    // With one zone over the left half the columns are 0, 0.5 and 1 and the rows 0 and 1, which
    // leaves the right half as the answer. The work grows with about the fifth power of the zone
    // count: two edges per axis, times the coverage test.
    for (std::size_t top = 0; top < rows.size(); ++top) {
        for (std::size_t bottom = top + 1; bottom < rows.size(); ++bottom) {
            for (std::size_t left = 0; left < columns.size(); ++left) {
                for (std::size_t right = left + 1; right < columns.size(); ++right) {
                    const Rect candidate(columns[left], rows[top], columns[right] - columns[left],
                                         rows[bottom] - rows[top]);
                    if (candidate.width() < minimumSide || candidate.height() < minimumSide)
                        continue;
                    if (covered(candidate, zones))
                        continue;
                    // Near ties go to the candidate met first, meaning the smaller top, then the
                    // smaller bottom, then the smaller left. The slack stops rounding noise from
                    // deciding.
                    const double area = candidate.width() * candidate.height();
                    // Only a clearly larger candidate displaces an earlier one.
                    if (!found || area >= bestArea + areaSlack) {
                        found = true;
                        best = candidate;
                        bestArea = area;
                    }
                }
            }
        }
    }
    if (found)
        return best;
    // Three zones give an offset of 0.22. The largest, 0.38, ends at 0.73, so the square stays
    // inside; after eight zones the offsets repeat.
    const double offset = 0.1 + 0.04 * static_cast<double>(zones.size() % 8);
    return Rect(offset, offset, 0.35, 0.35);
}

Rect adjust(Rect zone, Size delta, bool resizing) {
    // A drag over a canvas of no size gives an infinite or NaN delta; it moves nothing rather than
    // writing a zone that could never be saved.
    const double dx = finiteOrZero(delta.width);
    const double dy = finiteOrZero(delta.height);
    if (resizing) {
        // The far edge wins over the minimum side: a zone starting at 0.97 gets a width of 0.03,
        // not 0.05.
        const double width = std::min(std::max(zone.width() + dx, minimumSide), 1 - zone.minX());
        const double height = std::min(std::max(zone.height() + dy, minimumSide), 1 - zone.minY());
        return Rect(zone.minX(), zone.minY(), width, height);
    }
    // The size is kept and the position stops at the border: a zone 0.4 wide at 0.5, dragged by
    // 0.3, lands at 0.6 and not at 0.8.
    const double x = std::min(std::max(zone.minX() + dx, 0.0), 1 - zone.width());
    const double y = std::min(std::max(zone.minY() + dy, 0.0), 1 - zone.height());
    return Rect(x, y, zone.width(), zone.height());
}

} // namespace quillmar::ZoneGeometry
