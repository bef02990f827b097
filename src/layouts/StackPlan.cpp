/*
 * Plans the equal frames of a new stack and rebuilds the group list around it. The common size is
 * derived from the step TilingEngine gives for the count, and the same style and mode then lay the
 * frames out.
 */
#include "layouts/StackPlan.hpp"

#include <algorithm>

namespace quillmar::StackPlan {

std::vector<Rect> frames(int count, Rect area, TilingEngine::StackStyle style, StackRevealMode mode) {
    // Checked before the count is cast to an unsigned size, where a negative one would become
    // huge.
    if (count < 1 || area.width() <= 0 || area.height() <= 0)
        return {};
    const Size step = TilingEngine::stackStep(area, style, mode, count);
    const auto others = static_cast<double>(count - 1);
    // With 4 windows and a vertical step of 30, an area 900 high gives windows of 900 - 3 * 30 =
    // 810.
    const Size size{area.width() - step.width * others, area.height() - step.height * others};
    return TilingEngine::stack(std::vector<Size>(static_cast<std::size_t>(count), size), area, style, mode);
}

std::string groupName(bool cascade) {
    return cascade ? "Cascade" : "Stack";
}

std::vector<WindowGroup> restacked(const std::vector<WindowGroup>& groups,
                                   const std::unordered_set<UUID>& saved,
                                   const std::vector<WindowID>& members, bool cascade, const UUID& id) {
    const std::unordered_set<WindowID> joining(members.begin(), members.end());
    // A saved group stays even if it is named Stack or Cascade, and so does a group that shares no
    // window with the new one.
    const auto replaced = [&](const WindowGroup& group) {
        return !saved.contains(group.id) && (group.name == "Stack" || group.name == "Cascade") &&
               std::any_of(group.members.begin(), group.members.end(),
                           [&](const WindowID& member) { return joining.contains(member); });
    };
    WindowGroup made{id, groupName(cascade), members, {}, 0};
    std::vector<WindowGroup> list;
    for (const WindowGroup& group : groups) {
        if (!replaced(group)) {
            list.push_back(group);
            continue;
        }
        // Remembered frames of windows that do not join are dropped along with their old group.
        for (const auto& [window, frame] : group.originalFrames)
            if (joining.contains(window))
                made.originalFrames.insert_or_assign(window, frame);
    }
    list.push_back(std::move(made));
    return list;
}

} // namespace quillmar::StackPlan
