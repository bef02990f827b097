/*
 * Turns the coordinator's windows, groups and saved floating windows into the values the Window
 * Groups section shows. windowRows is the main path: it finds the floating ids, filters and sorts
 * the windows, then composes each row's texts. The functions keep no state and take all they need
 * as arguments, so equal inputs give equal rows.
 */
#include "views/settings/GroupsPresenter.hpp"

#include "models/TextArgument.hpp"
#include "services/WorkspaceMatcher.hpp"
#include "views/settings/LengthUnit.hpp"
#include "views/settings/TextOrder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillmar {

namespace {

// Frames come from other programs; a side no integer can hold is shown as a dash rather than
// converted.
std::string roundedSide(double side) {
    const double rounded = std::round(side);
    // Converting a double outside the integer's range is undefined, so NaN, infinity and anything
    // beyond 1e15 stop here; that limit is far below the 64-bit maximum of about 9.2e18. A side of
    // 899.5 passes as 900.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15)
        return "\u2014";
    return std::to_string(static_cast<std::int64_t>(rounded));
}

} // namespace

std::vector<ManagedWindow> eligibleWindows(const std::vector<ManagedWindow>& windows) {
    std::vector<ManagedWindow> eligible;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(eligible),
                 [](const ManagedWindow& window) { return window.isEligible(); });
    // Windows with the same application and title keep their incoming order, so they do not swap
    // places between syncs. sameText and textPrecedes must agree on equality for this to be a
    // valid sort order.
    std::stable_sort(eligible.begin(), eligible.end(), [](const ManagedWindow& a, const ManagedWindow& b) {
        if (!sameText(a.application, b.application))
            return textPrecedes(a.application, b.application);
        return textPrecedes(a.title, b.title);
    });
    return eligible;
}

std::unordered_set<WindowID> floatingWindowIDs(const std::vector<WindowAssignment>& floatingWindows,
                                               const std::vector<ManagedWindow>& windows) {
    std::unordered_set<WindowID> ids;
    // A saved entry without a live window yields an empty match and is skipped.
    for (const auto& match : WorkspaceMatcher::matches(floatingWindows, windows))
        if (match)
            ids.insert(*match);
    return ids;
}

std::string sizeText(Size size) {
    return roundedSide(size.width) + " \u00D7 " + roundedSide(size.height) + " " + std::string(lengthUnit);
}

std::vector<WindowRow> windowRows(const std::vector<ManagedWindow>& windows,
                                  const std::unordered_set<WindowID>& selection,
                                  const std::vector<WindowAssignment>& floatingWindows,
                                  const Localizer& localizer) {
    // Matched once, against the unfiltered list, so leaving ineligible windows out of the rows
    // does not alter which windows the saved entries match.
    const std::unordered_set<WindowID> floating = floatingWindowIDs(floatingWindows, windows);
    std::vector<WindowRow> rows;
    for (ManagedWindow& window : eligibleWindows(windows)) {
        WindowRow row;
        row.title = window.title.empty() ? localizer.text("Untitled Window") : window.title;
        row.detail = withTexts(localizer.text("%@ · %@"), {window.application, sizeText(window.frame.size)});
        // Uses the row's title, so an untitled window is announced with its fallback text too.
        row.accessibleLabel = withTexts(localizer.text("%@, %@"), {window.application, row.title});
        row.selected = selection.contains(window.id);
        row.floating = floating.contains(window.id);
        row.floatTitle = localizer.text(row.floating ? "Stop Floating" : "Float");
        // Moved only after every other field has been read from the window, which is left
        // unspecified afterwards.
        row.window = std::move(window);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<GroupRow> groupRows(const std::vector<WindowGroup>& groups, const Localizer& localizer) {
    std::vector<GroupRow> rows;
    for (const WindowGroup& group : groups)
        rows.push_back({group.id, group.name,
                        localizer.counted("%lld windows", {static_cast<std::int64_t>(group.members.size())}),
                        !group.originalFrames.empty()});
    return rows;
}

// A name of spaces alone trims to nothing and is refused.
bool canCreateGroup(const std::string& name, bool trusted, bool hasActionWindows) {
    return !trimmedText(name).empty() && trusted && hasActionWindows;
}

} // namespace quillmar
