/*
 * Answers hover questions from window lists and rectangles alone, without keeping state between
 * calls. reveal() chooses the strip and isHeader() tests a point against it. resolve() joins that
 * test to the frontmost listed window, asking its callback for the strip of each member whose
 * frame fits. The entry in its Hit has the type coveringWindows() takes to find what lies in
 * front.
 */
#include "services/StackHoverTarget.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar::StackHoverTarget {

using TilingEngine::StackReveal;

Members overlappingMembers(const Members& members) {
    Members kept;
    // Each member is compared with the full input, not with `kept`, so the map's order does not
    // matter. If A overlaps B and B overlaps C, all three stay even when A and C are apart.
    for (const auto& [id, frame] : members) {
        const bool overlaps = std::any_of(members.begin(), members.end(), [&](const auto& other) {
            return other.first != id && !frame.intersection(other.second).isEmpty();
        });
        if (overlaps)
            kept.emplace(id, frame);
    }
    return kept;
}

StackReveal reveal(StackRevealMode mode, Rect area, bool cascade) {
    if (cascade)
        return StackReveal::diagonal;
    switch (mode) {
    case StackRevealMode::top:
        return StackReveal::top;
    case StackRevealMode::left:
        return StackReveal::left;
    case StackRevealMode::automatic:
        break;
    }
    // An area of 1600 x 400 gives exactly 4 and shows left edges; 1596 x 400 gives 3.99 and shows
    // top edges. A height of zero skips the division and falls to top.
    return area.height() > 0 && area.width() / area.height() >= 4 ? StackReveal::left : StackReveal::top;
}

bool isHeader(Point point, Rect frame, StackReveal reveal) {
    if (!frame.contains(point))
        return false;
    switch (reveal) {
    case StackReveal::top:
        // contains() has already settled the other bounds. With minY at 100, a y of 155 is in the
        // strip and 156 is not.
        return point.y < frame.minY() + 56;
    case StackReveal::left:
        return point.x < frame.minX() + 44;
    case StackReveal::diagonal:
        return point.y < frame.minY() + 56 || point.x < frame.minX() + 32;
    }
    return false;
}

std::optional<Hit> resolve(Point at, const std::vector<WindowServer::VisibleWindow>& visible,
                           const std::vector<ManagedWindow>& members,
                           const std::function<StackReveal(const WindowID&)>& reveal) {
    // The first layer 0 entry under the point ends the search whoever owns it, so a member hidden
    // beneath another process's window gives no hit.
    const auto front =
        std::find_if(visible.begin(), visible.end(), [&](const WindowServer::VisibleWindow& entry) {
            return entry.layer == 0 && entry.frame.contains(at);
        });
    if (front == visible.end())
        return std::nullopt;
    const Rect& target = front->frame;
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 6; };

    const ManagedWindow* candidate = nullptr;
    for (const ManagedWindow& member : members) {
        const Rect& frame = member.frame;
        if (member.id.pid != front->pid || !near(frame.minX(), target.minX()) ||
            !near(frame.minY(), target.minY()) || !near(frame.width(), target.width()) ||
            !near(frame.height(), target.height()) || !isHeader(at, target, reveal(member.id)))
            continue;
        // A second match makes the answer ambiguous, for example two windows of one process with
        // frames 3 points apart, so neither is chosen.
        if (candidate)
            return std::nullopt;
        candidate = &member;
    }
    if (!candidate)
        return std::nullopt;
    return Hit{*candidate, *front};
}

std::vector<WindowServer::VisibleWindow>
coveringWindows(const WindowServer::VisibleWindow& above,
                const std::vector<WindowServer::VisibleWindow>& list) {
    const auto position =
        std::find_if(list.begin(), list.end(),
                     [&](const WindowServer::VisibleWindow& entry) { return entry.id == above.id; });
    std::vector<WindowServer::VisibleWindow> covering;
    // Stopping before `position` leaves `above` itself out of the result.
    for (auto entry = list.begin(); entry != position; ++entry)
        if (entry->layer == 0 && !entry->frame.intersection(above.frame).isEmpty())
            covering.push_back(*entry);
    return covering;
}

} // namespace quillmar::StackHoverTarget
