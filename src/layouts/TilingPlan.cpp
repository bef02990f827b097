#include "layouts/TilingPlan.hpp"

#include "layouts/Geometry.hpp"

#include <algorithm>

namespace quillmar::TilingPlan {

namespace {

// How far a window may stand from its tile and still count as tiled.
constexpr double tileTolerance = 2.0;

} // namespace

Rect area(Rect usable, double margin) {
    const double inset = std::max(0.0, margin);
    const double dx = std::min(std::max(0.0, (usable.width() - 1) / 2), inset);
    const double dy = std::min(std::max(0.0, (usable.height() - 1) / 2), inset);
    return Rect(usable.minX() + dx, usable.minY() + dy, usable.width() - 2 * dx, usable.height() - 2 * dy);
}

bool inPlace(Rect frame, Rect tile) {
    return Geometry::approximatelyEqual(frame, tile, tileTolerance);
}

std::vector<FrameRequest> requests(const std::vector<ManagedWindow>& members, const std::vector<Rect>& frames,
                                   Rect usable, bool skipInPlace) {
    std::vector<FrameRequest> list;
    const std::size_t pairs = std::min(members.size(), frames.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (skipInPlace && inPlace(members[i].frame, frames[i]))
            continue;
        list.push_back(FrameRequest{members[i].id, frames[i], usable, true});
    }
    return list;
}

} // namespace quillmar::TilingPlan
