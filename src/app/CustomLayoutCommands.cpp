/*
 * Turns a custom layout into one placement batch and edits the stored layouts. Applying one
 * settles the target display first, then the candidate windows, then lets `CustomPlan` divide them
 * into single requests and zone stacks, which go to `view_.place` together. The drag mark and the
 * deletion touch only the preferences, through `updatePreferences`, and move no window.
 */
#include "app/CustomLayoutCommands.hpp"

#include "layouts/CustomPlan.hpp"
#include "models/ShortcutAction.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>

namespace quillmar {

CustomLayoutCommands::CustomLayoutCommands(WindowList& windowList, CustomLayoutView view)
    : windowList_(windowList), view_(std::move(view)) {}

std::optional<DisplayInfo> CustomLayoutCommands::targetDisplay(const CustomLayout& layout) {
    // A layout tied to a display that is not connected applies to the active one.
    if (layout.display) {
        const auto& list = view_.displays.get();
        const auto found = std::find_if(list.begin(), list.end(), [&](const DisplayInfo& display) {
            return display.id == *layout.display;
        });
        if (found != list.end())
            return *found;
    }
    // Also the answer for a layout tied to no display; it may be empty, and both callers then do
    // nothing.
    return view_.activeDisplay();
}

std::vector<ManagedWindow> CustomLayoutCommands::customCandidates(const CustomLayout& layout) {
    const auto target = targetDisplay(layout);
    if (!target)
        return {};
    // A selection wins over the display: its windows are not filtered here by display, so
    // `applyCustom` can bring them over from another one.
    if (!view_.selection.get().empty())
        return view_.actionWindows();
    std::vector<ManagedWindow> list;
    for (ManagedWindow& window : view_.orderedWindows())
        if (window.isEligible() && window.display == target->id)
            list.push_back(std::move(window));
    return list;
}

void CustomLayoutCommands::applyCustom(const CustomLayout& layout) {
    const auto target = targetDisplay(layout);
    if (!target)
        return;
    const std::vector<ManagedWindow> candidates = customCandidates(layout);
    if (candidates.empty() || layout.zones.empty())
        return;
    // The stacking order is read only when a zone will hold a stack.
    std::vector<WindowServer::VisibleWindow> visible;
    if (CustomPlan::needsOrder(layout, candidates.size()))
        visible = WindowServer::visibleWindows(windowList_);
    // Lets `backToFront` take the focused window into account; stays empty when nothing is
    // focused.
    std::optional<WindowID> front;
    if (view_.focused.get())
        front = view_.focused.get()->id;
    const StackRevealMode mode = view_.preferences().stackReveal;
    // The callback holds `visible` and `front` by reference, so both must outlive this call. Zones
    // are cut from the display's usable area.
    CustomPlan::Plan plan = CustomPlan::plan(layout, candidates, target->usable, mode,
                                             [&](const std::vector<ManagedWindow>& group) {
                                                 return WindowServer::backToFront(group, visible, front);
                                             });
    std::vector<StackPlacement> stacks;
    // Each stack carries the same reveal mode the plan was computed with.
    for (CustomPlan::ZoneStack& stack : plan.stacks)
        stacks.push_back(StackPlacement{std::move(stack.windows), stack.frame, TilingEngine::StackStyle::zone,
                                        mode, false});
    view_.place(PlacementBatch{
        .requests = std::move(plan.requests),
        .report = true,
        .adoptAsManual = true,
        .recordHistory = true,
        .stacks = std::move(stacks),
    });
}

void CustomLayoutCommands::setDragLayout(const UUID& layoutID, bool enabled) {
    const auto& layouts = view_.preferences().layouts;
    const auto found = std::find_if(layouts.begin(), layouts.end(),
                                    [&](const CustomLayout& layout) { return layout.id == layoutID; });
    // An unknown identifier changes nothing, not even `customDrag`.
    if (found == layouts.end())
        return;
    // Read from the stored layout: the editor stores a new display before it calls this.
    const std::optional<std::string> display = found->display;
    view_.updatePreferences([&](Preferences& settings) {
        for (CustomLayout& layout : settings.layouts) {
            // One drag layout per display: with A and B on one display and C on another, enabling
            // B clears A and leaves C. Layouts without a display count as one group. Disabling B
            // clears B alone.
            if (layout.display != display)
                continue;
            if (layout.id == layoutID)
                layout.useForDrag = enabled;
            else if (enabled)
                layout.useForDrag = false;
        }
    });
    // Disabling a layout leaves `customDrag` as it was, since other displays may still use theirs.
    if (enabled)
        view_.updatePreferences([](Preferences& settings) { settings.customDrag = true; });
}

void CustomLayoutCommands::deleteLayout(const UUID& id) {
    view_.updatePreferences([&](Preferences& settings) {
        std::erase_if(settings.layouts, [&](const CustomLayout& layout) { return layout.id == id; });
    });
    // The binding is keyed by the layout's identifier, so it would otherwise outlive the layout.
    view_.updatePreferences(
        [&](Preferences& settings) { settings.shortcuts.erase(ShortcutAction::layoutID(id)); });
}

} // namespace quillmar
