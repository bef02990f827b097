/*
 * Keeps the live groups, which hold window ids and the frames from before stacking, beside the
 * saved groups in the preferences, which hold what a window is recognised by later; one UUID ties
 * a live group to its saved one. Commands look a group up by id in the published list and work on
 * a copy, so changes go back through mutate or by assigning a whole new list. arrange and unstack
 * hand a batch to the coordinator and note the outcome per window as results arrive, so original
 * frames change only after a window was handled. deleteGroup chains on unstack, and refresh brings
 * both kinds of group together again.
 */
#include "app/GroupCommands.hpp"

#include "layouts/StackPlan.hpp"
#include "layouts/TilingEngine.hpp"
#include "layouts/TilingPlan.hpp"
#include "services/WindowServer.hpp"
#include "services/WorkspaceMatcher.hpp"

#include <algorithm>
#include <cstdint>

namespace quillmar {

namespace {

// Group members can outlast their windows between two refreshes, so commands that bring a window
// forward check it against the current list first.
bool listed(const std::vector<ManagedWindow>& list, const WindowID& id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const ManagedWindow& window) { return window.id == id; });
}

} // namespace

GroupCommands::GroupCommands(WindowList& windowList, GroupView view)
    : windowList_(windowList), view_(std::move(view)) {}

// Returns a copy, which stays valid while the caller mutates or replaces the published list; an
// unknown id gives none.
std::optional<WindowGroup> GroupCommands::group(const UUID& id) const {
    const auto& list = view_.groups.get();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const WindowGroup& group) { return group.id == id; });
    if (found == list.end())
        return std::nullopt;
    return *found;
}

// The live group and its saved counterpart get the same id, which refresh and removeGroup rely on
// to pair them. With no window to act on, neither is made.
void GroupCommands::createGroup(const std::string& name) {
    const std::vector<ManagedWindow> candidates = view_.actionWindows();
    if (candidates.empty())
        return;
    WindowGroup made{UUID::random(), name, {}, {}, 0};
    SavedGroup saved{made.id, name, {}};
    for (const ManagedWindow& window : candidates) {
        made.members.push_back(window.id);
        // A window on a display that is gone cannot be identified later: it stays in the live group only.
        if (auto assigned = view_.assignment(window, view_.windows.get()))
            saved.windows.push_back(std::move(*assigned));
    }
    view_.updatePreferences([&](Preferences& settings) {
        // The list of saved groups is optional and may not exist until the first group is created.
        if (!settings.namedGroups)
            settings.namedGroups.emplace();
        settings.namedGroups->push_back(saved);
    });
    // Copied now because made is moved into the list on the next step.
    const UUID id = made.id;
    view_.groups.mutate([&](std::vector<WindowGroup>& list) { list.push_back(std::move(made)); });
    view_.activeGroup = id;
}

void GroupCommands::selectGroup(const UUID& id) {
    const auto found = group(id);
    if (!found)
        return;
    view_.activeGroup = id;
    // Closed members too: the next automatic pass prunes the selection to listed windows.
    view_.selection = std::unordered_set<WindowID>(found->members.begin(), found->members.end());
}

void GroupCommands::activateGroup(const WindowGroup& group) {
    if (!view_.trusted.get())
        return;
    const auto& list = view_.windows.get();
    // Takes the first member, in the group's own order, that is still listed; a group with none
    // left changes nothing, not even the active group. The cycling index is not touched here.
    const auto first = std::find_if(group.members.begin(), group.members.end(),
                                    [&](const WindowID& member) { return listed(list, member); });
    if (first == group.members.end())
        return;
    const WindowID member = *first;
    view_.activeGroup = group.id;
    view_.activate(member);
}

// Steps from the focused window when it belongs to the active group, else from the index stored by
// the last cycle, and wraps at both ends. Closed members are skipped, so positions count live
// windows only.
void GroupCommands::cycleGroup(int step) {
    if (!view_.trusted.get() || !view_.activeGroup.get())
        return;
    const auto found = group(*view_.activeGroup.get());
    if (!found)
        return;
    std::vector<WindowID> live;
    for (const WindowID& member : found->members)
        if (listed(view_.windows.get(), member))
            live.push_back(member);
    if (live.empty())
        return;
    const auto count = static_cast<std::int64_t>(live.size());
    // The stored index may come from a time when more members were live: 5 with four live windows
    // becomes 1.
    std::int64_t start = ((found->index % count) + count) % count;
    if (view_.focused.get())
        if (const auto at = std::find(live.begin(), live.end(), view_.focused.get()->id); at != live.end())
            start = at - live.begin();
    // The remainder of a negative number is negative in C++, so count is added before the second
    // modulo: from 0 with step -1 and four windows, -1 becomes 3.
    const std::int64_t next = ((start + step) % count + count) % count;
    view_.groups.mutate([&](std::vector<WindowGroup>& list) {
        for (WindowGroup& entry : list)
            if (entry.id == found->id)
                entry.index = next;
    });
    view_.activate(live[static_cast<std::size_t>(next)]);
}

// Does nothing while a placement is busy, even for a group that was never stacked. Without the
// trusted state the windows cannot be moved, so a stacked group is then removed at once and its
// windows stay where they are.
void GroupCommands::deleteGroup(const UUID& id) {
    const auto found = group(id);
    if (!found || view_.busy.get())
        return;
    // unstack works on the active group only, so the group must become active before the call.
    if (view_.trusted.get() && !found->originalFrames.empty()) {
        // The windows go back first; the group goes once they have.
        view_.activeGroup = id;
        // The completion may run after this object is gone; the weak guard is tested before this
        // is used. When no window needs moving, it runs inside the call.
        unstack([alive = guard_.weak(), this, id] {
            if (alive)
                removeGroup(id);
        });
        return;
    }
    removeGroup(id);
}

void GroupCommands::removeGroup(const UUID& id) {
    view_.groups.mutate([&](std::vector<WindowGroup>& list) {
        std::erase_if(list, [&](const WindowGroup& group) { return group.id == id; });
    });
    // Written back even when no saved group had the id, as every deletion is a change of the settings.
    view_.updatePreferences([&](Preferences& settings) {
        if (settings.namedGroups)
            std::erase_if(*settings.namedGroups, [&](const SavedGroup& saved) { return saved.id == id; });
    });
    // Another group that is active stays active.
    if (view_.activeGroup.get() == id)
        view_.activeGroup = std::nullopt;
}

void GroupCommands::arrange(bool cascade, std::optional<UUID> groupID) {
    if (stopped_ || !view_.trusted.get() || view_.busy.get())
        return;
    const auto display = view_.activeDisplay();
    if (!display)
        return;

    std::vector<ManagedWindow> candidates;
    UUID id;
    // An id that no longer names a live group is treated like no id: the action windows form a new
    // group.
    const auto named = groupID ? group(*groupID) : std::nullopt;
    if (named) {
        const std::unordered_set<WindowID> members(named->members.begin(), named->members.end());
        // Members that are not eligible stay in the group but get no frame, so the frames are
        // counted from the candidates and not from the members.
        for (ManagedWindow& window : view_.orderedWindows())
            if (members.contains(window.id) && window.isEligible())
                candidates.push_back(std::move(window));
        if (candidates.empty())
            return;
        id = named->id;
    } else {
        candidates = view_.actionWindows();
        if (candidates.empty())
            return;
        // Tells restacked which of the live groups have a saved counterpart.
        std::unordered_set<UUID> saved;
        for (const SavedGroup& group : preferences().namedGroups.value_or(std::vector<SavedGroup>{}))
            saved.insert(group.id);
        std::vector<WindowID> members;
        for (const ManagedWindow& window : candidates)
            members.push_back(window.id);
        id = UUID::random();
        // Published before the placement starts, since onResult ignores results for a group it
        // cannot find.
        view_.groups = StackPlan::restacked(view_.groups.get(), saved, members, cascade, id);
    }
    view_.activeGroup = id;

    const Rect tilingArea = view_.area(*display);
    const int count = static_cast<int>(candidates.size());
    const StackRevealMode mode = preferences().stackReveal;
    const std::vector<Rect> frames =
        cascade ? TilingEngine::cascade(count, tilingArea)
                : StackPlan::frames(count, tilingArea, TilingEngine::StackStyle::desktop, mode);
    std::optional<WindowID> front;
    if (view_.focused.get())
        front = view_.focused.get()->id;
    // The frontmost window takes the last frame, the one left whole.
    const std::vector<ManagedWindow> ordered =
        WindowServer::backToFront(candidates, WindowServer::visibleWindows(windowList_), front);
    // A cascade member that refuses the size is anchored on the display; a stack member is realigned.
    std::vector<FrameRequest> requests =
        TilingPlan::requests(ordered, frames, cascade ? std::optional(display->usable) : std::nullopt, false);
    // Lists the windows in the same back-to-front order as the requests.
    StackPlacement stack{{}, tilingArea, TilingEngine::StackStyle::desktop, mode, cascade};
    for (const ManagedWindow& window : ordered)
        stack.windows.push_back(window.id);

    view_.place(PlacementBatch{
        .requests = std::move(requests),
        .report = true,
        .recordHistory = true,
        .stacks = {std::move(stack)},
        .onResult =
            [this, id](const FrameResult& result) {
                // Only the first stacking of a window remembers where it stood.
                if (!group(id))
                    return;
                // try_emplace leaves an existing entry alone: a window stacked from A to B and
                // later restacked to C reports B as its frame before, yet A stays the place to
                // return to.
                view_.groups.mutate([&](std::vector<WindowGroup>& list) {
                    for (WindowGroup& entry : list)
                        if (entry.id == id)
                            entry.originalFrames.try_emplace(result.id, result.before);
                });
            },
    });
}

// The early returns drop the completion without calling it, so after stop() a stacked group is not
// deleted.
void GroupCommands::unstack(std::function<void()> completion) {
    if (stopped_ || !view_.trusted.get() || view_.busy.get() || !view_.activeGroup.get())
        return;
    const auto active = group(*view_.activeGroup.get());
    if (!active)
        return;
    std::vector<FrameRequest> requests;
    // Goes by the remembered frames and not by the member list; windows that are closed or not
    // eligible are left out.
    for (const ManagedWindow& window : view_.windows.get()) {
        const auto remembered = active->originalFrames.find(window.id);
        if (remembered != active->originalFrames.end() && window.isEligible())
            requests.push_back(FrameRequest{window.id, remembered->second, std::nullopt, true});
    }
    // Nothing to move still counts as done, which lets deleteGroup finish when the stacked windows
    // have all closed.
    if (requests.empty()) {
        if (completion)
            completion();
        return;
    }
    const UUID id = active->id;
    view_.place(PlacementBatch{
        .requests = std::move(requests),
        .report = true,
        .recordHistory = true,
        .onResult =
            [this, id](const FrameResult& result) {
                // A window that did not get back keeps its frame for the next try.
                if (!result.reachedTarget || !group(id))
                    return;
                // Forgetting the frame lets a later stacking record the window's new place, and
                // once the last entry is gone deleteGroup no longer needs to restore anything.
                view_.groups.mutate([&](std::vector<WindowGroup>& list) {
                    for (WindowGroup& entry : list)
                        if (entry.id == id)
                            entry.originalFrames.erase(result.id);
                });
                view_.keepDisplay(result.id);
            },
        .completion = std::move(completion),
    });
}

// Prunes first and matches second, so a saved group that lost its windows survives empty and can
// be filled again by windows that match it. The work is done on a copy and published once at the
// end.
void GroupCommands::refresh(const std::unordered_set<WindowID>& retaining) {
    const std::vector<SavedGroup> saved = preferences().namedGroups.value_or(std::vector<SavedGroup>{});
    std::unordered_set<UUID> savedIDs;
    for (const SavedGroup& group : saved)
        savedIDs.insert(group.id);

    std::vector<WindowGroup> list = view_.groups.get();
    for (WindowGroup& group : list) {
        std::erase_if(group.members, [&](const WindowID& id) { return !retaining.contains(id); });
        std::erase_if(group.originalFrames,
                      [&](const auto& entry) { return !retaining.contains(entry.first); });
    }
    // A named group lives as long as its saved group; any other goes with its last window.
    std::erase_if(list, [&](const WindowGroup& group) {
        return group.members.empty() && !savedIDs.contains(group.id);
    });

    for (const SavedGroup& group : saved) {
        // Saved windows without a match give an empty entry and are skipped.
        std::vector<WindowID> matched;
        for (const auto& match : WorkspaceMatcher::matches(group.windows, view_.windows.get()))
            if (match)
                matched.push_back(*match);
        const auto live = std::find_if(
            list.begin(), list.end(), [&](const WindowGroup& candidate) { return candidate.id == group.id; });
        // A saved group without a live one gets it here, even when none of its windows matched.
        if (live == list.end()) {
            list.push_back(WindowGroup{group.id, group.name, std::move(matched), {}, 0});
            continue;
        }
        // Appends only ids not yet present, so existing members keep their order, and windows
        // already in the group stay even if they match no saved entry.
        for (const WindowID& id : matched)
            if (std::find(live->members.begin(), live->members.end(), id) == live->members.end())
                live->members.push_back(id);
    }
    view_.groups = std::move(list);
}

} // namespace quillmar
