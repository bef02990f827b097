/*
 * Works out where windows of a display that went away should stand. Positions travel as fractions
 * of a usable rectangle: transferred derives them from the current frame, while plan reads those
 * stored in a detachment. Both paths end in Geometry::fit, which keeps the result inside the
 * usable rectangle it is meant for. No state is kept here: plan reports the returned and relocated
 * windows, and its next call relies on detached and relocationAttempted reflecting them.
 */
#include "layouts/DisplayRecovery.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"

#include <algorithm>

namespace quillmar::DisplayRecovery {

Rect transferred(Rect frame, const std::vector<DisplayInfo>& displays, const DisplayInfo& target) {
    Rect moved = frame;
    // Without a source display there is no relative position to carry over, so the frame keeps its
    // coordinates and is only fitted into the target.
    if (const auto source = CoordinateConverter::display(frame, displays)) {
        const Rect relative = CoordinateConverter::normalize(frame, source->usable);
        const Rect usable = target.usable;
        // A window a quarter of the way across its source goes to 2000 + 0.25 * 1600 = 2400 on a
        // target that starts at 2000 and is 1600 wide. Width and height are not scaled.
        moved = Rect(usable.minX() + relative.minX() * usable.width(),
                     usable.minY() + relative.minY() * usable.height(), frame.width(), frame.height());
    }
    return Geometry::fit(moved, target.usable);
}

FrameRequest transfer(const ManagedWindow& window, const std::vector<DisplayInfo>& displays,
                      const DisplayInfo& target) {
    const Rect frame = transferred(window.frame, displays, target);
    // The size is written only when the fit shrank it: a window that fits keeps whatever size it has.
    return FrameRequest{window.id, frame, target.usable, frame.size != window.frame.size};
}

bool covered(Rect area, const std::vector<DisplayInfo>& displays) {
    // An empty area has no cell to test and would otherwise pass the loops below as covered.
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    // The cells between every edge inside the area: each lies wholly inside or outside each display.
    std::vector<double> xs{area.minX(), area.maxX()}, ys{area.minY(), area.maxY()};
    for (const DisplayInfo& display : displays) {
        for (const double x : {display.bounds.minX(), display.bounds.maxX()})
            if (x > area.minX() && x < area.maxX())
                xs.push_back(x);
        for (const double y : {display.bounds.minY(), display.bounds.maxY()})
            if (y > area.minY() && y < area.maxY())
                ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // For an area from 0 to 200 and displays meeting at 100, the columns are 0 to 100 and 100 to
    // 200, tested at 50 and 150. One uncovered middle settles the answer.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            // Displays that share an edge add it twice, which leaves a cell of no width or height
            // between the copies.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j])
                continue;
            const Point middle{(xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2};
            if (std::none_of(displays.begin(), displays.end(),
                             [&](const DisplayInfo& display) { return display.bounds.contains(middle); }))
                return false;
        }
    return true;
}

std::optional<DisplayInfo> goneDisplay(Rect frame, const std::vector<DisplayInfo>& snapshot,
                                       const std::vector<DisplayInfo>& now) {
    std::optional<DisplayInfo> display = CoordinateConverter::display(frame, snapshot);
    // Displays are matched by id alone, so one that came back with other bounds still counts as
    // connected. A frame that belongs to no display of the snapshot also yields none.
    if (display && std::any_of(now.begin(), now.end(),
                               [&](const DisplayInfo& connected) { return connected.id == display->id; }))
        return std::nullopt;
    return display;
}

Plan plan(const std::vector<ManagedWindow>& windows, const std::unordered_map<WindowID, Detachment>& detached,
          const std::unordered_set<WindowID>& relocationAttempted, const std::vector<DisplayInfo>& displays) {
    Plan result;
    for (const ManagedWindow& window : windows) {
        if (!window.isEligible())
            continue;
        const auto entry = detached.find(window.id);
        if (entry == detached.end())
            continue;
        const auto home = std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo& display) {
            return display.id == entry->second.display;
        });
        // This comes before the waiting test, so a window goes back to its own display even when
        // it was not waiting.
        if (home != displays.end()) {
            const Rect back = CoordinateConverter::denormalize(entry->second.relative, home->usable);
            result.requests.push_back(
                FrameRequest{window.id, Geometry::fit(back, home->usable), home->usable, true});
            result.returned.push_back(window.id);
            continue;
        }
        // Other displays show its display's place: it is no stranded window, only one with a way back.
        if (!entry->second.waiting())
            continue;
        // Any overlap with a usable rectangle is enough to leave the window where it is.
        const bool visible = std::any_of(displays.begin(), displays.end(), [&](const DisplayInfo& display) {
            return window.frame.intersects(display.usable);
        });
        // A window that was already tried is skipped, or each pass could move it again.
        if (visible || relocationAttempted.contains(window.id))
            continue;
        // If no display is found, the window is not listed as relocated either, so a later call
        // can still try it.
        if (const auto nearest = CoordinateConverter::display(window.frame, displays)) {
            result.requests.push_back(
                FrameRequest{window.id, Geometry::fit(window.frame, nearest->usable), nearest->usable, true});
            result.relocated.push_back(window.id);
        }
    }
    return result;
}

} // namespace quillmar::DisplayRecovery
