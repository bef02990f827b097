/*
 * Deals the windows out over the layout's zones and turns each group into frame requests: a lone
 * window fills its zone, several become a stack inside it.
 */
#include "layouts/CustomPlan.hpp"

#include "layouts/Geometry.hpp"
#include "layouts/StackPlan.hpp"
#include "layouts/TilingPlan.hpp"
#include "layouts/ZoneAllocator.hpp"

namespace quillmar::CustomPlan {

// With more windows than zones some zone must hold several, and plan() calls order() only for such
// groups.
bool needsOrder(const CustomLayout& layout, std::size_t candidates) {
    return layout.zones.size() < candidates;
}

Plan plan(const CustomLayout& layout, const std::vector<ManagedWindow>& candidates, Rect usable,
          StackRevealMode mode, const Order& order) {
    Plan result;
    if (layout.zones.empty() || candidates.empty())
        return result;
    const Rect area = Geometry::inset(usable, layout.margin);
    const auto zoneGroups = ZoneAllocator::groups(candidates, static_cast<int>(layout.zones.size()));
    // Group i belongs to zone i; a zone whose group is empty yields nothing.
    for (std::size_t i = 0; i < zoneGroups.size() && i < layout.zones.size(); ++i) {
        const std::vector<ManagedWindow>& group = zoneGroups[i];
        const Rect frame = Geometry::cell(layout.zones[i].rect, area, layout.gap);
        if (group.size() == 1) {
            result.requests.push_back(FrameRequest{group.front().id, frame, usable, true});
            continue;
        }
        if (group.empty())
            continue;
        // This sequence sets both which frame a window gets and its place in the recorded stack.
        const std::vector<ManagedWindow> ordered = order(group);
        const std::vector<Rect> frames =
            StackPlan::frames(static_cast<int>(ordered.size()), frame, TilingEngine::StackStyle::zone, mode);
        for (FrameRequest& request : TilingPlan::requests(ordered, frames, std::nullopt, false))
            result.requests.push_back(request);
        // The stack keeps the whole zone's frame, not those of its windows.
        ZoneStack stack{{}, frame};
        for (const ManagedWindow& window : ordered)
            stack.windows.push_back(window.id);
        result.stacks.push_back(std::move(stack));
    }
    return result;
}

} // namespace quillmar::CustomPlan
