#pragma once

// The saved workspaces: saving the windows' places, copying and deleting a workspace, and restoring
// one — launching its missing applications if it asks to, waiting a bounded time for their windows,
// and handing the matched windows to the placement. It owns the workspace to restore at start and the
// flag of a restore in progress.

#include "models/DisplayInfo.hpp"
#include "models/Localizer.hpp"
#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"
#include "models/Preferences.hpp"
#include "models/RunningApp.hpp"
#include "models/UUID.hpp"
#include "models/WindowAssignment.hpp"
#include "models/WindowID.hpp"
#include "models/Workspace.hpp"
#include "platform/InstalledApplications.hpp"
#include "platform/SystemWorkspace.hpp"
#include "runtime/Loop.hpp"
#include "runtime/Published.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/AccessibilityService.hpp"
#include "services/PlacementBatch.hpp"

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

// What the workspaces read and change of the coordinator.
struct WorkspacesView {
    std::function<const Preferences&()> preferences;
    // One change of the record, with the coordinator's reaction to it.
    std::function<void(const std::function<void(Preferences&)>&)> update;
    Published<std::string>& message;
    const Published<bool>& busy;
    Published<bool>& automatic;
    bool& forceReflow;
    const Published<bool>& trusted;
    const Published<std::vector<DisplayInfo>>& displays;
    const Published<std::unordered_set<WindowID>>& selection;
    // The running regular applications, in the workspace's order.
    std::function<std::vector<RunningApp>()> applications;
    // The saved place of a window among those listed with it.
    std::function<std::optional<WindowAssignment>(const ManagedWindow&, const std::vector<ManagedWindow>&)>
        assignment;
    // The restore places the window itself: the rule it matches (none: no rule) counts as applied.
    std::function<void(const WindowID&, const std::optional<PlacementRule>&)> ruleApplied;
    std::function<void(bool reflow)> requestRefresh;
    std::function<void(PlacementBatch)> place;
    // Runs the restore in the placement's place (busy, cancelled with it) until it calls `release`.
    std::function<void(Task<void>)> hold;
    std::function<void()> release;
};

class CoordinatorWorkspaces {
public:
    // `startup`: the workspace to restore once the first discovery comes.
    CoordinatorWorkspaces(Loop& loop, AccessibilityService& ax, SystemWorkspace& workspace,
                          InstalledApplications& installed, const Localizer& localizer, WorkspacesView view,
                          std::optional<UUID> startup);

    // Once stopped, nothing starts again and a running restore places nothing.
    void stop() { stopped_ = true; }

    // Saves the eligible windows (only the selected ones if asked) as a new workspace.
    void save(const std::string& name, bool selectedOnly);
    void duplicate(const Workspace& workspace);
    // Removes the workspace, its shortcut, and its mark as the default.
    void remove(const UUID& id);
    // Refused without trust, while busy, or while another restore runs.
    void restore(const Workspace& workspace);
    // Restores the startup workspace once it is in the settings; whether it started.
    bool restoreStartupWorkspace();

    // The workspace to restore at start, until it is.
    const std::optional<UUID>& startupWorkspace() const { return startupWorkspace_; }
    // A workspace restore runs, from the command until its windows are handed to the placement.
    bool manualWorkspaceInProgress() const { return manualWorkspaceInProgress_; }

private:
    bool isRunning(const std::string& bundle);
    void placeRestored(const Workspace& workspace, const std::vector<ManagedWindow>& discovered);
    std::string text(std::string_view key) const { return localizer_.text(key); }

    static Task<void> saveTask(WeakGuard alive, CoordinatorWorkspaces* self, std::string name,
                               bool selectedOnly, std::vector<DisplayInfo> snapshot,
                               std::unordered_set<WindowID> selected);
    static Task<void> restoreTask(WeakGuard alive, CoordinatorWorkspaces* self, Workspace workspace);
    // The bundles whose applications were started.
    static Task<std::vector<std::string>> launchMissing(WeakGuard alive, CoordinatorWorkspaces* self,
                                                        std::vector<std::string> bundles);
    // The latest discovery once the launched applications show their saved windows, or the waits ran out.
    static Task<std::vector<ManagedWindow>> awaitLaunched(WeakGuard alive, CoordinatorWorkspaces* self,
                                                          Workspace workspace,
                                                          std::vector<std::string> launched,
                                                          std::vector<ManagedWindow> latest);

    Loop& loop_;
    AccessibilityService& ax_;
    SystemWorkspace& workspace_;
    InstalledApplications& installed_;
    const Localizer& localizer_;
    WorkspacesView view_;
    std::optional<UUID> startupWorkspace_;
    bool manualWorkspaceInProgress_ = false;
    bool stopped_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
