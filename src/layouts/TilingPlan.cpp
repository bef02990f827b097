#include "layouts/TilingPlan.hpp"

#include "layouts/Geometry.hpp"

#include <algorithm>

namespace quillmar::TilingPlan {

namespace {

// How far a window may stand from its tile and still count as tiled.
constexpr double tileTolerance = 2.0;

} // namespace

bool inPlace(Rect frame, Rect tile) {
    return Geometry::approximatelyEqual(frame, tile, tileTolerance);
}

std::vector<FrameRequest> requests(const std::vector<ManagedWindow>& members, const std::vector<Rect>& frames,
                                   std::optional<Rect> usable, bool skipInPlace) {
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
