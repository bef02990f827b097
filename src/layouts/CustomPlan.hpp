#pragma once

// Arranging windows in the zones of a custom layout: one window per zone fills it, several windows in
// one zone become a stack inside it.

#include "models/CustomLayout.hpp"
#include "models/FrameRequest.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"
#include "models/WindowID.hpp"

#include <functional>
#include <vector>

namespace quillmar::CustomPlan {

// The windows of one zone put back to front (frontmost last); the caller knows the stacking order.
using Order = std::function<std::vector<ManagedWindow>(const std::vector<ManagedWindow>&)>;

// One zone that received several windows.
struct ZoneStack {
    std::vector<WindowID> windows{}; // back to front
    Rect frame{};                    // the zone's frame

    friend bool operator==(const ZoneStack&, const ZoneStack&) = default;
};

struct Plan {
    // Zone by zone.
    std::vector<FrameRequest> requests{};
    std::vector<ZoneStack> stacks{};
};

// Whether arranging `candidates` needs their stacking order: only when some zone takes several.
bool needsOrder(const CustomLayout& layout, std::size_t candidates);

// The candidates spread over the layout's zones within `usable` inset by the layout's own margin and
// split by its own gap. A zone's single window is anchored in `usable`; stacked windows share one size.
Plan plan(const CustomLayout& layout, const std::vector<ManagedWindow>& candidates, Rect usable,
          StackRevealMode mode, const Order& order);

} // namespace quillmar::CustomPlan
