/*
 * Stacks or cascades windows and later puts them back. arrange takes its members from a named
 * group or from the action windows, computes the frames, orders the windows back to front and
 * hands one batch to place; the result callback stores where each window stood in the group.
 * unstack reads those frames, sends the windows back and erases the entries of those that arrived.
 * Both do nothing while stopped, untrusted or busy.
 */
#include "app/AppCoordinator.hpp"

#include "layouts/StackPlan.hpp"
#include "layouts/TilingEngine.hpp"
#include "layouts/TilingPlan.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>

namespace quillmar {

void AppCoordinator::arrange(bool cascade, std::optional<UUID> groupID) {
    if (stopped_ || !trusted.get() || busy.get())
        return;
    const auto display = activeDisplay();
    if (!display)
        return;

    std::vector<ManagedWindow> candidates;
    UUID id;
    // An ID that matches no group takes the unnamed path below, just as no ID does.
    const auto named = groupID ? group(*groupID) : std::nullopt;
    if (named) {
        const std::unordered_set<WindowID> members(named->members.begin(), named->members.end());
        for (ManagedWindow& window : orderedWindows())
            if (members.contains(window.id) && window.isEligible())
                candidates.push_back(std::move(window));
        if (candidates.empty())
            return;
        id = named->id;
    } else {
        candidates = actionWindows();
        if (candidates.empty())
            return;
        // restacked receives the IDs of the groups kept in the preferences, so it can tell them
        // from groups that exist only in the published list.
        std::unordered_set<UUID> saved;
        for (const SavedGroup& group : preferences().namedGroups.value_or(std::vector<SavedGroup>{}))
            saved.insert(group.id);
        std::vector<WindowID> members;
        for (const ManagedWindow& window : candidates)
            members.push_back(window.id);
        // Drawn before the batch is built, because the active group and the result callback both
        // refer to the new group by this ID.
        id = UUID::random();
        groups = StackPlan::restacked(groups.get(), saved, members, cascade, id);
    }
    // Reached only with at least one candidate, so a request that finds no windows leaves the
    // former group active. This is the group unstack works on.
    activeGroup = id;

    const Rect tilingArea = area(*display);
    const int count = static_cast<int>(candidates.size());
    const StackRevealMode mode = preferences().stackReveal;
    const std::vector<Rect> frames =
        cascade ? TilingEngine::cascade(count, tilingArea)
                : StackPlan::frames(count, tilingArea, TilingEngine::StackStyle::desktop, mode);
    std::optional<WindowID> front;
    if (focused.get())
        front = focused.get()->id;
    // The frontmost window takes the last frame, the one left whole.
    const std::vector<ManagedWindow> ordered =
        WindowServer::backToFront(candidates, WindowServer::visibleWindows(platform_.windowList), front);
    // A cascade member that refuses the size is anchored on the display; a stack member is realigned.
    std::vector<FrameRequest> requests =
        TilingPlan::requests(ordered, frames, cascade ? std::optional(display->usable) : std::nullopt, false);
    // Members are recorded in the back-to-front order used for the requests, not in the order of
    // the candidates.
    StackPlacement stack{{}, tilingArea, TilingEngine::StackStyle::desktop, mode, cascade};
    for (const ManagedWindow& window : ordered)
        stack.windows.push_back(window.id);

    place(PlacementBatch{
        .requests = std::move(requests),
        .report = true,
        .recordHistory = true,
        .stacks = {std::move(stack)},
        .onResult =
            [this, id](const FrameResult& result) {
                // Only the first stacking of a window remembers where it stood.
                if (!group(id))
                    return;
                // The group is found again by ID for each result, since it may be gone by then.
                // try_emplace does not overwrite: a group stacked from frame A and stacked again
                // from frame B still remembers A.
                groups.mutate([&](std::vector<WindowGroup>& list) {
                    for (WindowGroup& entry : list)
                        if (entry.id == id)
                            entry.originalFrames.try_emplace(result.id, result.before);
                });
            },
    });
}

void AppCoordinator::unstack(std::function<void()> completion) {
    if (stopped_ || !trusted.get() || busy.get() || !activeGroup.get())
        return;
    const auto active = group(*activeGroup.get());
    if (!active)
        return;
    std::vector<FrameRequest> requests;
    for (const ManagedWindow& window : windows.get()) {
        const auto remembered = active->originalFrames.find(window.id);
        // A window that cannot be moved now is left out, and its remembered frame stays in the
        // group.
        if (remembered != active->originalFrames.end() && window.isEligible())
            requests.push_back(FrameRequest{window.id, remembered->second, std::nullopt, true});
    }
    // With nothing to send back there is no batch to carry the completion, so it runs here at
    // once.
    if (requests.empty()) {
        if (completion)
            completion();
        return;
    }
    const UUID id = active->id;
    place(PlacementBatch{
        .requests = std::move(requests),
        .report = true,
        .recordHistory = true,
        .onResult =
            [this, id](const FrameResult& result) {
                // A window that did not get back keeps its frame for the next try.
                if (!result.reachedTarget || !group(id))
                    return;
                groups.mutate([&](std::vector<WindowGroup>& list) {
                    for (WindowGroup& entry : list)
                        if (entry.id == id)
                            entry.originalFrames.erase(result.id);
                });
                suppressedDisplayChanges_.insert(result.id);
            },
        .completion = std::move(completion),
    });
}

} // namespace quillmar
