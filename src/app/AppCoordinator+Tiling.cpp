/*
 * Holds the tiling commands and the choices they rest on. Changing a layout writes it to the
 * preferences and, while automatic tiling is off, tiles the affected displays once: tileOnce
 * filters the windows display by display, turns each layout into frames and sends a single batch
 * to place. activeDisplay and actionWindows settle where and on what a command acts when nothing
 * is named. assignment describes a window so that it can be recognised later, which the floating
 * marks depend on.
 */
#include "app/AppCoordinator.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/RuleStep.hpp"
#include "layouts/RulesEngine.hpp"
#include "layouts/TilingEngine.hpp"
#include "layouts/TilingPlan.hpp"
#include "services/WorkspaceMatcher.hpp"

#include <algorithm>

namespace quillmar {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

Rect AppCoordinator::area(const DisplayInfo& display) const {
    return Geometry::inset(display.usable, preferences().margin);
}

// Tries three sources in order: the display of the focused window's frame, the display under the
// pointer, then the primary one. The result is empty only when all three fail, so callers must
// handle that case.
std::optional<DisplayInfo> AppCoordinator::activeDisplay() {
    const auto& list = displays.get();
    if (focused.get())
        if (auto display = CoordinateConverter::display(focused.get()->frame, list))
            return display;
    // The pointer comes in the platform's space: y grows upwards from the first screen's bottom.
    const auto screens = platform_.screens.screens();
    const double top = screens.empty() ? 0 : screens.front().frame.maxY();
    const Point location = pointer_.location();
    // Flips y around the first screen's top edge, because the display bounds count downwards. With
    // a top of 900, a pointer at y 850 becomes 50.
    const Point point{location.x, top - location.y};
    for (const DisplayInfo& display : list)
        if (display.bounds.contains(point))
            return display;
    for (const DisplayInfo& display : list)
        if (display.isPrimary)
            return display;
    return std::nullopt;
}

// A display without an entry of its own follows the default layout, so a new default reaches it
// without any per-display change.
Tiling AppCoordinator::layout(const DisplayInfo& display) const {
    const auto& perDisplay = preferences().displayLayouts;
    const auto found = perDisplay.find(display.id);
    return found == perDisplay.end() ? preferences().layout : found->second;
}

// A selection wins and may span several displays; the active display is asked for only when
// nothing is selected.
std::vector<ManagedWindow> AppCoordinator::actionWindows() {
    const auto& selected = selection.get();
    std::optional<std::string> display;
    if (selected.empty())
        if (const auto active = activeDisplay())
            display = active->id;
    std::vector<ManagedWindow> list;
    // orderedWindows returns a fresh vector that the loop keeps alive, so its elements can be
    // moved out without touching the published list.
    for (ManagedWindow& window : orderedWindows()) {
        if (!window.isEligible())
            continue;
        // Both sides of the display comparison are optional: with no active display, only windows
        // that have no display either will match.
        if (selected.empty() ? window.display == display : selected.contains(window.id))
            list.push_back(std::move(window));
    }
    return list;
}

void AppCoordinator::toggleTiling() {
    if (automatic.get()) {
        // Switching off needs no window control. A reflow still waiting is dropped too, so the
        // next refresh does not find one that was meant for automatic tiling.
        automatic = false;
        forceReflow = false;
        requestRefresh(false);
        return;
    }
    if (!requireWindowControl())
        return;
    automatic = true;
    requestRefresh(true);
}

void AppCoordinator::cycleLayout(int step) {
    const auto active = activeDisplay();
    const Tiling current = active ? layout(*active) : preferences().layout;
    const auto count = static_cast<int>(RawEnumTraits<Tiling>::rawValues.size());
    // % keeps the sign of the dividend in C++, so count is added before the second %. With a count
    // of 5, stepping by -1 from 0 gives -1, then 4, and stays 4; stepping by 1 from 4 gives 0. The
    // cast back needs the enum's values to run from 0 to count - 1.
    const int next = ((static_cast<int>(current) + step) % count + count) % count;
    if (active)
        setDisplayLayout(static_cast<Tiling>(next), *active);
    else
        setDefaultLayout(static_cast<Tiling>(next));
}

void AppCoordinator::setDisplayLayout(std::optional<Tiling> layout, const DisplayInfo& display) {
    // An empty layout erases the display's own entry, after which layout() answers with the
    // default again.
    updatePreferences([&](Preferences& settings) {
        if (layout)
            settings.displayLayouts.insert_or_assign(display.id, *layout);
        else
            settings.displayLayouts.erase(display.id);
    });
    // While automatic tiling is on, placing belongs to the automatic pass, so no one-off batch is
    // sent from here.
    if (!automatic.get())
        tileOnce({display});
}

void AppCoordinator::setDefaultLayout(Tiling layout) {
    updatePreferences([&](Preferences& settings) { settings.layout = layout; });
    if (automatic.get())
        return;
    // Displays with a layout of their own are not affected by the default and stay as they are.
    // The list may end up empty, and tileOnce then places nothing.
    std::vector<DisplayInfo> following;
    for (const DisplayInfo& display : displays.get())
        if (!preferences().displayLayouts.contains(display.id))
            following.push_back(display);
    tileOnce(following);
}

void AppCoordinator::tileOnce(const std::vector<DisplayInfo>& targets) {
    if (!requireWindowControl())
        return;
    // A command that arrives during a placement is turned down with a message, not kept for later.
    if (busy.get()) {
        message = text("Wait for the current placement to finish.");
        return;
    }
    const Preferences& settings = preferences();
    const std::unordered_set<WindowID> floating = floatingWindows();
    const std::string locale = ports_.localizer.locale();
    const std::vector<ManagedWindow> ordered = orderedWindows();
    // A window is left alone when it has a fixed size, is marked floating itself, belongs to an
    // excluded or floating application, or has a rule that excludes it, floats it or gives it a
    // region. A rule that does none of these still lets it tile.
    const auto tiles = [&](const ManagedWindow& window) {
        if (!window.resizable || floating.contains(window.id) || contains(settings.excluded, window.bundle) ||
            contains(settings.floating, window.bundle))
            return false;
        const auto rule = RulesEngine::rule(window, settings.rules, locale);
        return !rule || (!rule->excluded && !rule->floating && !RuleStep::effectiveRegion(*rule));
    };

    std::vector<FrameRequest> requests;
    std::unordered_set<WindowID> tiled;
    std::int64_t skipped = 0;
    bool metManual = false;
    for (const DisplayInfo& display : targets) {
        const Tiling tiling = layout(display);
        // A manual display adds no requests and no skipped windows. The flag matters only for the
        // message, when the other displays yield nothing either.
        if (tiling == Tiling::manual) {
            metManual = true;
            continue;
        }
        std::vector<ManagedWindow> members;
        std::int64_t candidates = 0;
        for (const ManagedWindow& window : ordered) {
            if (window.display != display.id || !window.isEligible())
                continue;
            // Counts the eligible windows before the filter, so the difference from the members is
            // what was skipped: 5 candidates with 3 members add 2.
            ++candidates;
            if (tiles(window))
                members.push_back(window);
        }
        skipped += candidates - static_cast<std::int64_t>(members.size());
        // The layout is computed for the members alone, so a skipped window does not take up a
        // slot.
        const std::vector<Rect> frames = TilingEngine::frames(tiling, static_cast<int>(members.size()),
                                                              area(display), settings.gap, settings.ratio);
        for (const FrameRequest& request : TilingPlan::requests(members, frames, display.usable, false)) {
            // Remembered across displays, because the stack groups below must forget the old
            // frames of exactly these windows.
            tiled.insert(request.id);
            requests.push_back(request);
        }
    }
    if (requests.empty()) {
        message = metManual ? text("Manual leaves windows where they are.")
                            : text("No windows on this display can be tiled. Excluded, floating and "
                                   "fixed-size windows are skipped.");
        return;
    }
    // Tiled windows no longer go back to where they stood before a stack.
    groups.mutate([&](std::vector<WindowGroup>& list) {
        for (WindowGroup& group : list)
            if (!group.originalFrames.empty())
                std::erase_if(group.originalFrames,
                              [&](const auto& entry) { return tiled.contains(entry.first); });
    });
    place(PlacementBatch{
        .requests = std::move(requests),
        .report = true,
        .recordHistory = true,
        .completion =
            [this, skipped] {
                // Runs after the batch, so the count is added to the message that stands by then.
                // The number is captured by value because the locals of tileOnce are gone at that
                // point.
                if (skipped >= 1)
                    message = message.get() +
                              ports_.localizer.counted(" %lld skipped (excluded, floating or fixed size).",
                                                       {skipped});
            },
    });
}

void AppCoordinator::toggleFloating(const ManagedWindow& window) {
    const auto& list = windows.get();
    // The result has one entry for each saved mark, in the same order, holding the window it
    // matched or nothing. A hit at position 2 therefore means that the third saved mark is the one
    // to erase.
    const auto matched = WorkspaceMatcher::matches(preferences().floatingWindows, list);
    const auto marked = std::find(matched.begin(), matched.end(), std::optional<WindowID>(window.id));
    if (marked != matched.end()) {
        const auto index = marked - matched.begin();
        updatePreferences([&](Preferences& settings) {
            settings.floatingWindows.erase(settings.floatingWindows.begin() + index);
        });
        return;
    }
    // The new description is matched back against the current windows before it is saved. Unless
    // it finds exactly this window, the mark could make a different one float.
    const std::optional<WindowAssignment> saved = assignment(window, list);
    if (!saved ||
        WorkspaceMatcher::matches({*saved}, list) != std::vector<std::optional<WindowID>>{window.id}) {
        message = text("This window cannot be identified uniquely. Use an application rule instead.");
        return;
    }
    updatePreferences([&](Preferences& settings) { settings.floatingWindows.push_back(*saved); });
}

std::optional<WindowAssignment> AppCoordinator::assignment(const ManagedWindow& window,
                                                           const std::vector<ManagedWindow>& among) const {
    // The frame is stored relative to a display's usable rectangle, so a window whose display is
    // unknown or no longer listed cannot be described.
    if (!window.display)
        return std::nullopt;
    const auto& list = displays.get();
    const auto display = std::find_if(list.begin(), list.end(), [&](const DisplayInfo& candidate) {
        return candidate.id == *window.display;
    });
    if (display == list.end())
        return std::nullopt;
    // An identifier another window of the application shares would single out neither.
    std::optional<std::string> identifier = window.identifier;
    // Only windows with the same bundle count, and the window itself is left out by ID so that it
    // does not clash with its own identifier. Without the identifier, the title, display and frame
    // are left to tell windows apart.
    if (identifier && std::any_of(among.begin(), among.end(), [&](const ManagedWindow& other) {
            return other.id != window.id && other.bundle == window.bundle && other.identifier == identifier;
        }))
        identifier = std::nullopt;
    return WindowAssignment{window.bundle, window.title, identifier, display->id,
                            CoordinateConverter::normalize(window.frame, display->usable)};
}

} // namespace quillmar
