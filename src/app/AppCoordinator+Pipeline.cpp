/*
 * Takes a discovery of windows from publication to placement. process() publishes the ordered
 * list, prunes state for windows that are gone and works out which may tile. It then stops at the
 * first case that applies: a running placement or held drag, a startup workspace, a recovery after
 * a display change, and last the rules and tiling. The pruning comes first so that a pass that
 * places nothing still leaves no stale ids behind.
 */
#include "app/AppCoordinator.hpp"

#include "app/AutomaticPass.hpp"
#include "app/CoordinatorWorkspaces.hpp"
#include "app/Detachments.hpp"
#include "app/PlacementQueue.hpp"
#include "app/RefreshLoop.hpp"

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

void AppCoordinator::process(std::vector<ManagedWindow> discovered, bool force) {
    // Asks for the hidden pids at the time of the call; the other overload takes them from its
    // caller.
    process(std::move(discovered), force, runningApplications().hiddenPids);
}

void AppCoordinator::process(std::vector<ManagedWindow> discovered, bool force,
                             const std::unordered_set<std::int32_t>& hiddenPids) {
    // Published in the stable order, which views rely on.
    windows = pass_->arrange(std::move(discovered), hiddenPids);
    const std::vector<WindowID>& order = pass_->order();
    stackHover().reconcile(windows.get());
    if (focused.get()) {
        const auto& list = windows.get();
        const auto same = std::find_if(list.begin(), list.end(), [&](const ManagedWindow& window) {
            return window.id == focused.get()->id;
        });
        // Replaced by the fresh entry with the same id, so its frame and flags are current. A
        // window missing from the list leaves nothing focused.
        focused = same == list.end() ? std::nullopt : std::optional<ManagedWindow>(*same);
    }

    std::unordered_set<WindowID> retained(order.begin(), order.end());
    pruneBookkeeping(retained, hiddenPids);
    refreshGroups(retained);
    if (activeGroup.get()) {
        const auto& list = groups.get();
        if (std::none_of(list.begin(), list.end(),
                         [&](const WindowGroup& group) { return group.id == *activeGroup.get(); }))
            activeGroup = std::nullopt;
    }

    const std::unordered_set<WindowID> floating = floatingWindows();
    // The published list is in the stable order already: read in place, not copied, until the batch starts.
    const std::vector<ManagedWindow>& ordered = windows.get();
    // These point into the published list, so windows must not be reassigned between here and the
    // call of tilingRequests().
    std::vector<const ManagedWindow*> tileable;
    tileable.reserve(ordered.size());
    for (const ManagedWindow& window : ordered)
        if (canTile(window, floating))
            tileable.push_back(&window);
    const bool changed = pass_->arrangementChanged(tileable);

    // The refresh that follows sees the new topology: a change found now survives only as a reflow.
    if (busy.get() || dragHeld()) {
        requestRefresh(changed || force);
        return;
    }
    if (workspaces_->restoreStartupWorkspace())
        return;
    // A recovery goes out as a batch of its own: rules and tiling are not planned in the same
    // pass.
    if (PlacementBatch recovery = detachments_->recovery(ordered, displays.get());
        !recovery.requests.empty()) {
        place(std::move(recovery));
        return;
    }

    const std::string locale = ports_.localizer.locale();
    RuleStep::Plan rules =
        pass_->planRules(ordered, displays.get(), preferences(), detachments_->entries(), locale);
    std::vector<FrameRequest> requests = std::move(rules.requests);
    // Rules are planned on each pass that gets this far, tiling only with automatic on and a
    // reason for it. With automatic off, a changed arrangement and two rule requests, the batch
    // holds just those two.
    if (automatic.get() && (changed || force)) {
        // Windows placed by a rule are passed along to be left out, so tiling does not compete
        // with the rule for them. This has to come before the applications are moved into the
        // batch below.
        std::vector<FrameRequest> tiling = tilingRequests(tileable, rules.applications);
        requests.insert(requests.end(), tiling.begin(), tiling.end());
    }
    if (requests.empty())
        return;
    place(PlacementBatch{.requests = std::move(requests),
                         .automaticBatch = true,
                         .ruleApplications = std::move(rules.applications),
                         .recordHistory = true});
}

// Drops what the queue, the pass, the selection and the detachments hold for ids outside retained.
// The detachments also get the hidden pids, as a hidden application's windows may be absent
// without being closed.
void AppCoordinator::pruneBookkeeping(const std::unordered_set<WindowID>& retained,
                                      const std::unordered_set<std::int32_t>& hiddenPids) {
    placementQueue_->retain(retained);
    pass_->retain(retained);
    // Filtered on a copy and assigned as a whole: with A and B selected and B gone, {A} is
    // published.
    std::unordered_set<WindowID> kept = selection.get();
    std::erase_if(kept, [&](const WindowID& id) { return !retained.contains(id); });
    selection = std::move(kept);
    detachments_->retain(retained, hiddenPids);
}

std::vector<ManagedWindow> AppCoordinator::orderedWindows() const {
    return pass_->ordered(windows.get());
}

std::unordered_set<WindowID> AppCoordinator::floatingWindows() const {
    std::unordered_set<WindowID> ids;
    // A saved entry without a matching window gives an empty result and is skipped, so the set can
    // be smaller than the preference list.
    for (const auto& match : WorkspaceMatcher::matches(preferences().floatingWindows, windows.get()))
        if (match)
            ids.insert(*match);
    return ids;
}

// Each test is a veto, and the first that applies decides. A window refused here stays in the
// published list, which is what the rules and the recovery work from, so they can still place it.
bool AppCoordinator::canTile(const ManagedWindow& window,
                             const std::unordered_set<WindowID>& floating) const {
    if (window.minimized || window.fullScreen || !window.movable || !window.resizable)
        return false;
    if (floating.contains(window.id))
        return false;
    const Preferences& settings = preferences();
    if (contains(settings.excluded, window.bundle) || contains(settings.floating, window.bundle))
        return false;
    // Membership alone does not bar a window: the group must also hold original frames. Members of
    // a group without them stay tileable.
    for (const WindowGroup& group : groups.get())
        if (!group.originalFrames.empty() &&
            std::find(group.members.begin(), group.members.end(), window.id) != group.members.end())
            return false;
    if (detachments_->waiting(window.id))
        return false;
    // A rule bars tiling only if it excludes the window, floats it or gives an effective region;
    // under any other rule the window still tiles.
    if (const auto rule = RulesEngine::rule(window, settings.rules, ports_.localizer.locale()))
        if (rule->excluded || rule->floating || RuleStep::effectiveRegion(*rule))
            return false;
    return true;
}

std::vector<FrameRequest>
AppCoordinator::tilingRequests(const std::vector<const ManagedWindow*>& tileable,
                               const std::unordered_map<WindowID, PlacementRule>& rulePlaced) const {
    const Preferences& settings = preferences();
    std::vector<FrameRequest> requests;
    // Displays are tiled one by one, each with its own layout and area. If three tileable windows
    // are on a display and a rule places one of them, frames for two are asked for. Members keep
    // the stable order of the published list.
    for (const DisplayInfo& display : displays.get()) {
        std::vector<ManagedWindow> members;
        for (const ManagedWindow* window : tileable)
            if (window->display == display.id && !rulePlaced.contains(window->id))
                members.push_back(*window);
        const std::vector<Rect> frames = TilingEngine::frames(
            layout(display), static_cast<int>(members.size()), area(display), settings.gap, settings.ratio);
        std::vector<FrameRequest> tiles = TilingPlan::requests(members, frames, display.usable, true);
        requests.insert(requests.end(), tiles.begin(), tiles.end());
    }
    return requests;
}

} // namespace quillmar
