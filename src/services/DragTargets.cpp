/*
 * Maps a pointer location to the frame a dropped window would take. The function target finds the
 * display under the pointer, checks the held modifier, then tries edgePosition; if no edge is near
 * and custom drag is on, it asks dragLayout for a layout and zoneFrame for a zone in it. Each step
 * that fails yields no target. Nothing is stored, so equal inputs give equal targets, which lets
 * callers compare an earlier target with a new one.
 */
#include "services/DragTargets.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"
#include "platform/EventMonitors.hpp"

#include <algorithm>

namespace quillmar::DragTargets {

std::uint64_t requiredFlag(DragModifier modifier) {
    switch (modifier) {
    case DragModifier::none:
        return 0;
    case DragModifier::option:
        return EventModifier::option;
    case DragModifier::control:
        return EventModifier::control;
    case DragModifier::shift:
        return EventModifier::shift;
    case DragModifier::command:
        return EventModifier::command;
    }
    // Reached by a value not listed above, which then requires no modifier.
    return 0;
}

std::optional<Snap> edgePosition(Point p, Rect bounds, double threshold, bool thirds) {
    // The four tests are independent and y grows downward. With bounds from 0 to 1000 and
    // threshold 10, x = 990 already counts as right.
    const bool left = p.x <= bounds.minX() + threshold;
    const bool right = p.x >= bounds.maxX() - threshold;
    const bool top = p.y <= bounds.minY() + threshold;
    const bool bottom = p.y >= bounds.maxY() - threshold;
    // Corners come before sides because a corner point also passes a side test. If the display is
    // so narrow that left and right both hold, left wins.
    if (top && (left || right))
        return left ? Snap::topLeft : Snap::topRight;
    if (bottom && (left || right))
        return left ? Snap::bottomLeft : Snap::bottomRight;
    if (left)
        return thirds ? Snap::leftThird : Snap::left;
    if (right)
        return thirds ? Snap::rightThird : Snap::right;
    if (top)
        return thirds ? Snap::centerThird : Snap::maximize;
    if (bottom)
        return thirds ? Snap::bottomThird : Snap::bottom;
    return std::nullopt;
}

// The result points into the given vector, so it is valid only while that vector stays unchanged.
const CustomLayout* dragLayout(const std::vector<CustomLayout>& layouts, const std::string& displayID) {
    const auto offered = [](const CustomLayout& layout) { return layout.useForDrag.value_or(false); };
    // Two passes, so a layout bound to this display wins even when an unbound one stands earlier
    // in the list.
    for (const CustomLayout& layout : layouts)
        if (offered(layout) && layout.display == displayID)
            return &layout;
    for (const CustomLayout& layout : layouts)
        if (offered(layout) && !layout.display)
            return &layout;
    return nullptr;
}

std::optional<Rect> zoneFrame(const CustomLayout& layout, Rect usable, Point p) {
    // The layout's own margin and gap apply here, not those of the preferences. The hit test
    // leaves the gap out, so a pointer between two drawn cells still finds a zone.
    const Rect area = Geometry::inset(usable, layout.margin);
    // Later zones are drawn over earlier ones, so they take the pointer first.
    for (auto zone = layout.zones.rbegin(); zone != layout.zones.rend(); ++zone)
        if (CoordinateConverter::denormalize(zone->rect, area).contains(p))
            return Geometry::cell(zone->rect, area, layout.gap);
    return std::nullopt;
}

std::optional<DragMonitor::Target> target(Point p, std::uint64_t modifiers,
                                          const std::vector<DisplayInfo>& displays,
                                          const Preferences& preferences,
                                          const std::function<Rect(const DisplayInfo&)>& area) {
    const auto display = std::find_if(displays.begin(), displays.end(),
                                      [&](const DisplayInfo& d) { return d.bounds.contains(p); });
    if (display == displays.end())
        return std::nullopt;
    const std::uint64_t required = requiredFlag(preferences.dragModifier);
    // With 0 required this test passes for any flags, and extra modifiers held alongside the
    // required one don't matter.
    if ((modifiers & required) != required)
        return std::nullopt;

    // Nearness is measured on the full bounds, while the frame is cut from the smaller area. A
    // match here ends the search, so a zone touching the display edge can't be picked within the
    // threshold.
    if (const auto position = edgePosition(p, display->bounds, preferences.threshold, preferences.thirds)) {
        // Every position drag-to-snap produces has a fraction.
        const Rect fraction = unitRect(*position).value_or(Rect(0, 0, 1, 1));
        return DragMonitor::Target{Geometry::cell(fraction, area(*display), preferences.gap),
                                   display->usable};
    }
    if (!preferences.customDrag)
        return std::nullopt;
    const CustomLayout* layout = dragLayout(preferences.layouts, display->id);
    if (!layout)
        return std::nullopt;
    if (const auto frame = zoneFrame(*layout, display->usable, p))
        return DragMonitor::Target{*frame, display->usable};
    return std::nullopt;
}

} // namespace quillmar::DragTargets
