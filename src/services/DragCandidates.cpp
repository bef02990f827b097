/*
 * Narrows the managed windows to those a press could be dragging, then judges from two frames
 * whether one moved with the pointer. At mouse-down underPointer picks the windows and
 * visibleEntry pairs one with its window-server entry; during the drag probed orders and cuts the
 * candidates, and followsPointer decides. Nothing is remembered between calls, so the caller keeps
 * the frames from mouse-down.
 */
#include "services/DragCandidates.hpp"

#include "layouts/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillmar::DragCandidates {

bool inTitleStrip(Rect frame, Point p) {
    // A short window ends the strip early: with minY 100 and height 30 it runs from y 102 to 130,
    // not to 152.
    return frame.minX() + 8 <= p.x && p.x <= frame.maxX() - 8 && frame.minY() + 2 <= p.y &&
           p.y <= std::min(frame.minY() + 52, frame.maxY());
}

std::vector<ManagedWindow> underPointer(const std::vector<ManagedWindow>& windows,
                                        const std::optional<ManagedWindow>& focused, Point p) {
    std::vector<ManagedWindow> ordered;
    ordered.reserve(windows.size() + 1);
    if (focused)
        ordered.push_back(*focused);
    // The focused window is skipped by id here, so it appears once and its own snapshot wins over
    // the copy in the list.
    for (const ManagedWindow& window : windows)
        if (!focused || window.id != focused->id)
            ordered.push_back(window);

    std::vector<ManagedWindow> passed;
    for (ManagedWindow& window : ordered)
        if (window.isEligible() && inTitleStrip(window.frame, p))
            passed.push_back(std::move(window));
    return passed;
}

std::optional<WindowServer::VisibleWindow>
visibleEntry(const ManagedWindow& window, const std::vector<WindowServer::VisibleWindow>& list) {
    std::optional<WindowServer::VisibleWindow> match;
    for (const WindowServer::VisibleWindow& entry : list) {
        if (entry.pid != window.id.pid || !Geometry::approximatelyEqual(entry.frame, window.frame, 3))
            continue;
        // Two matching entries can't be told apart, and following the wrong one would misjudge the
        // drag, so the window gets none.
        if (match)
            return std::nullopt;
        match = entry;
    }
    return match;
}

std::vector<DragMonitor::Candidate> probed(std::vector<DragMonitor::Candidate> candidates,
                                           const std::optional<WindowID>& focused) {
    // Must come before the cut below, or a focused window in sixth place would be dropped.
    if (focused)
        std::stable_partition(candidates.begin(), candidates.end(),
                              [&](const DragMonitor::Candidate& c) { return c.window.id == *focused; });
    if (candidates.size() > probeLimit)
        candidates.resize(probeLimit);
    return candidates;
}

bool followsPointer(Rect from, Rect to, Point pointerMove, double sensitivity) {
    // Every test is written so that a NaN fails it.
    if (!(std::fabs(to.width() - from.width()) < 3) || !(std::fabs(to.height() - from.height()) < 3))
        return false;
    const Point windowMove{to.origin.x - from.origin.x, to.origin.y - from.origin.y};
    const double pointerLength = std::hypot(pointerMove.x, pointerMove.y);
    const double windowLength = std::hypot(windowMove.x, windowMove.y);
    if (!(windowLength >= sensitivity) || !(pointerLength >= sensitivity))
        return false;
    const double dot = pointerMove.x * windowMove.x + pointerMove.y * windowMove.y;
    // The floor of 1 avoids dividing by zero when sensitivity is 0 and nothing moved. Pointer (10,
    // 0) and window (8, 6) give 80 / 100 = 0.8, which passes.
    const double cosine = dot / std::max(pointerLength * windowLength, 1.0);
    return cosine > 0.75;
}

} // namespace quillmar::DragCandidates
