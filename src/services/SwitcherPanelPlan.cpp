/*
 * Works out where the switcher panel opens and what it contains, as plain values for the view to
 * draw. Screen choice and centring happen in the platform's bottom-left space, and the result is
 * then mirrored into the global top-left space. The finished frame is passed into
 * switcherPanelPlan(), which adds tiles and an optional notice placed relative to the panel.
 */
#include "services/SwitcherPanelPlan.hpp"

#include "services/ScreenSpace.hpp"
#include "services/SwitcherEntries.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quillmar {
std::optional<ScreenDescription> switcherScreen(const std::vector<ScreenDescription>& screens,
                                                Point pointer) {
    // The platform has no main screen apart from the first one, so "else the main screen, else the first"
    // is one step.
    const auto under = std::find_if(screens.begin(), screens.end(), [&](const ScreenDescription& screen) {
        return screen.frame.contains(pointer);
    });
    // The first match in list order wins where frames overlap; a pointer outside every frame falls
    // through to the first screen.
    if (under != screens.end())
        return *under;
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

Point globalPoint(Point platformPoint, const std::vector<ScreenDescription>& screens) {
    return ScreenSpace::mirrored(platformPoint, ScreenSpace::firstScreenTop(screens));
}

Rect switcherPanelFrame(const SwitcherGrid& grid, Rect visibleFrame,
                        const std::vector<ScreenDescription>& screens) {
    const double x = visibleFrame.midX() - grid.panelWidth / 2;
    const double y = visibleFrame.midY() - grid.panelHeight / 2;
    // Mirroring comes after centring because visibleFrame is still in bottom-left coordinates when
    // the midpoints are taken.
    return ScreenSpace::mirrored(Rect(x, y, grid.panelWidth, grid.panelHeight),
                                 ScreenSpace::firstScreenTop(screens));
}

SwitcherPanelPlan switcherPanelPlan(const SwitcherGrid& grid, const std::vector<WindowSwitcherEntry>& entries,
                                    int selection, Rect frame, std::optional<std::string> notice) {
    SwitcherPanelPlan plan;
    plan.frame = frame;
    plan.tileLayout = tileLayout(grid);
    // A negative grid.shown must become 0 before the cast, or it would turn into a huge unsigned
    // number and let every entry through. With 12 entries, shown = 8 gives 8 tiles and shown = -1
    // gives none.
    const std::size_t count = std::min(entries.size(), static_cast<std::size_t>(std::max(grid.shown, 0)));
    plan.tiles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const WindowSwitcherEntry& entry = entries[i];
        const int index = static_cast<int>(i);
        plan.tiles.push_back(SwitcherTilePlan{
            .frame = tileFrame(grid, index),
            .icon = entry.icon,
            .application = entry.application,
            .title = SwitcherEntries::tileTitle(entry),
            .accessibilityLabel = SwitcherEntries::accessibilityLabel(entry),
            .selected = index == selection,
        });
    }
    plan.notice = std::move(notice);
    // The test reads the plan's copy because the parameter has been moved from.
    if (plan.notice)
        plan.noticeFrame = noticeFrame(grid);
    return plan;
}

} // namespace quillmar
