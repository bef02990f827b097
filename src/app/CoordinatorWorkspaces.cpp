#include "app/CoordinatorWorkspaces.hpp"

#include "layouts/RulesEngine.hpp"
#include "models/ShortcutAction.hpp"
#include "runtime/OneShot.hpp"
#include "runtime/Sleep.hpp"
#include "services/WorkspaceMatcher.hpp"

#include <algorithm>
#include <chrono>

namespace quillmar {

namespace {

using namespace std::chrono_literals;

// How often, and how many times, a restore looks again for the windows of applications it launched.
constexpr Duration launchPoll = 350ms;
constexpr int launchPolls = 8;
// A launch whose report does not come within this counts as failed, so a restore never hangs on one.
constexpr Duration launchLimit = 5s;
// The same for finding an application among the installed ones.
constexpr Duration lookupLimit = 5s;

// Each bundle of the workspace once, in the order of its first window.
std::vector<std::string> bundles(const Workspace& workspace) {
    std::vector<std::string> list;
    for (const WindowAssignment& assignment : workspace.assignments)
        if (std::find(list.begin(), list.end(), assignment.bundle) == list.end())
            list.push_back(assignment.bundle);
    return list;
}

// Whether every saved window of a launched application has found its window.
bool launchedShown(const Workspace& workspace, const std::vector<std::string>& launched,
                   const std::vector<ManagedWindow>& discovered) {
    std::vector<ManagedWindow> eligible;
    std::copy_if(discovered.begin(), discovered.end(), std::back_inserter(eligible),
                 [](const ManagedWindow& window) { return window.isEligible(); });
    const auto matched = WorkspaceMatcher::matches(workspace.assignments, eligible);
    for (std::size_t i = 0; i < matched.size(); ++i) {
        const std::string& bundle = workspace.assignments[i].bundle;
        if (!matched[i] && std::find(launched.begin(), launched.end(), bundle) != launched.end())
            return false;
    }
    return true;
}

} // namespace

CoordinatorWorkspaces::CoordinatorWorkspaces(Loop& loop, AccessibilityService& ax, SystemWorkspace& workspace,
                                             InstalledApplications& installed, const Localizer& localizer,
                                             WorkspacesView view, std::optional<UUID> startup)
    : loop_(loop), ax_(ax), workspace_(workspace), installed_(installed), localizer_(localizer),
      view_(std::move(view)), startupWorkspace_(startup) {}

void CoordinatorWorkspaces::save(const std::string& name, bool selectedOnly) {
    if (stopped_ || !view_.trusted.get() || view_.busy.get() || view_.displays.get().empty())
        return;
    // Nobody keeps or cancels it: its display check guards against a change during its discovery.
    spawn(loop_,
          saveTask(guard_.weak(), this, name, selectedOnly, view_.displays.get(), view_.selection.get()));
}

Task<void> CoordinatorWorkspaces::saveTask(WeakGuard alive, CoordinatorWorkspaces* self, std::string name,
                                           bool selectedOnly, std::vector<DisplayInfo> snapshot,
                                           std::unordered_set<WindowID> selected) {
    if (!alive)
        co_return;
    const std::vector<ManagedWindow> discovered =
        co_await self->ax_.discover(self->view_.applications(), snapshot);
    if (!alive || !self->view_.trusted.get())
        co_return;
    if (self->view_.displays.get() != snapshot) {
        self->view_.message = self->text("The display configuration changed. Save the workspace again.");
        co_return;
    }
    std::vector<WindowAssignment> assignments;
    for (const ManagedWindow& window : discovered) {
        if (!window.isEligible() || (selectedOnly && !selected.contains(window.id)))
            continue;
        if (auto assigned = self->view_.assignment(window, discovered))
            assignments.push_back(std::move(*assigned));
    }
    if (assignments.empty()) {
        self->view_.message = self->text("There are no eligible windows to save.");
        co_return;
    }
    const Preferences& current = self->view_.preferences();
    Workspace workspace = Workspace::make(std::move(name), current.layout, current.displayLayouts,
                                          std::move(assignments), self->view_.displays.get());
    self->view_.update([&](Preferences& settings) { settings.workspaces.push_back(std::move(workspace)); });
}

void CoordinatorWorkspaces::duplicate(const Workspace& workspace) {
    Workspace copy = workspace;
    copy.id = UUID::random();
    copy.name += " Copy";
    view_.update([&](Preferences& settings) { settings.workspaces.push_back(std::move(copy)); });
}

void CoordinatorWorkspaces::remove(const UUID& id) {
    view_.update([&](Preferences& settings) {
        std::erase_if(settings.workspaces, [&](const Workspace& workspace) { return workspace.id == id; });
    });
    view_.update([&](Preferences& settings) { settings.shortcuts.erase(ShortcutAction::workspaceID(id)); });
    if (view_.preferences().defaultWorkspace == id)
        view_.update([](Preferences& settings) { settings.defaultWorkspace = std::nullopt; });
}

void CoordinatorWorkspaces::restore(const Workspace& workspace) {
    if (stopped_ || !view_.trusted.get() || view_.busy.get() || manualWorkspaceInProgress_)
        return;
    manualWorkspaceInProgress_ = true;
    // Paused as the tiling switch pauses it, and left paused: the user turns it back on.
    view_.automatic = false;
    view_.forceReflow = false;
    view_.requestRefresh(false);
    view_.update([&](Preferences& settings) { settings.layout = workspace.layout; });
    if (workspace.displayLayouts)
        view_.update([&](Preferences& settings) { settings.displayLayouts = *workspace.displayLayouts; });
    view_.hold(restoreTask(guard_.weak(), this, workspace));
}

Task<void> CoordinatorWorkspaces::restoreTask(WeakGuard alive, CoordinatorWorkspaces* self,
                                              Workspace workspace) {
    if (!alive)
        co_return;
    std::vector<std::string> launched;
    if (workspace.launchMissing) {
        launched = co_await launchMissing(alive, self, bundles(workspace));
        if (!alive)
            co_return;
    }
    std::vector<ManagedWindow> latest =
        co_await self->ax_.discover(self->view_.applications(), self->view_.displays.get());
    if (!alive)
        co_return;
    if (!launched.empty()) {
        latest = co_await awaitLaunched(alive, self, workspace, launched, std::move(latest));
        if (!alive)
            co_return;
    }
    // Cleared whatever happened, so a cancelled restore leaves nothing held.
    self->view_.release();
    self->manualWorkspaceInProgress_ = false;
    if (isCancelled() || !self->view_.trusted.get() || self->stopped_)
        co_return;
    self->placeRestored(workspace, latest);
}

bool CoordinatorWorkspaces::isRunning(const std::string& bundle) {
    const auto running = workspace_.runningApplications();
    return std::any_of(running.begin(), running.end(), [&](const RunningApplication& application) {
        return !application.terminated && application.bundleIdentifier == bundle;
    });
}

Task<std::vector<std::string>> CoordinatorWorkspaces::launchMissing(WeakGuard alive,
                                                                    CoordinatorWorkspaces* self,
                                                                    std::vector<std::string> bundles) {
    std::vector<std::string> launched;
    for (const std::string& bundle : bundles) {
        if (isCancelled())
            break;
        if (self->isRunning(bundle))
            continue;
        // Only an installed entry named exactly so is started: a saved or imported identifier is never
        // taken as a path or a command. The entries are read a few at a time between other work.
        OneShot<std::optional<InstalledApplication>> found;
        self->installed_.findApplication(bundle, found.resolver());
        const auto answer = co_await found.wait(lookupLimit);
        if (!alive)
            co_return launched;
        if (!answer || !*answer || isCancelled())
            continue;
        const InstalledApplication& application = **answer;
        OneShot<LaunchResult> started;
        self->installed_.openApplication(application, started.resolver());
        const std::optional<LaunchResult> result = co_await started.wait(launchLimit);
        if (!alive)
            co_return launched;
        // A failure or a report that never came leaves the application's windows unmatched.
        if (result && result->pid)
            launched.push_back(bundle);
    }
    co_return launched;
}

Task<std::vector<ManagedWindow>>
CoordinatorWorkspaces::awaitLaunched(WeakGuard alive, CoordinatorWorkspaces* self, Workspace workspace,
                                     std::vector<std::string> launched, std::vector<ManagedWindow> latest) {
    for (int poll = 1; poll <= launchPolls; ++poll) {
        if (launchedShown(workspace, launched, latest) || isCancelled())
            break;
        // A cancelled wait ends early; the discovery still runs and ends the loop.
        co_await sleep(launchPoll);
        if (!alive)
            co_return latest;
        latest = co_await self->ax_.discover(self->view_.applications(), self->view_.displays.get());
        if (!alive)
            co_return latest;
    }
    co_return latest;
}

void CoordinatorWorkspaces::placeRestored(const Workspace& workspace,
                                          const std::vector<ManagedWindow>& discovered) {
    std::vector<FrameRequest> requests =
        WorkspaceMatcher::placements(workspace, discovered, view_.displays.get());
    std::unordered_set<WindowID> requested;
    for (const FrameRequest& request : requests)
        requested.insert(request.id);
    // The restore places these windows itself: their rules count as applied.
    const std::string locale = localizer_.locale();
    for (const ManagedWindow& window : discovered)
        if (requested.contains(window.id))
            view_.ruleApplied(window.id, RulesEngine::rule(window, view_.preferences().rules, locale));
    if (requests.empty()) {
        view_.message = text("No saved windows could be matched.");
        view_.requestRefresh(false);
        return;
    }
    const auto skipped = static_cast<std::int64_t>(workspace.assignments.size() - requests.size());
    view_.place(PlacementBatch{
        .requests = std::move(requests),
        .report = true,
        .adoptAsManual = true,
        .recordHistory = true,
        .completion =
            [this, skipped] {
                std::string status = view_.message.get();
                if (skipped > 0)
                    status += localizer_.counted(" Skipped %lld unmatched.", {skipped});
                view_.message = status + text(" Automatic tiling is paused.");
            },
    });
}

bool CoordinatorWorkspaces::restoreStartupWorkspace() {
    if (!startupWorkspace_)
        return false;
    const auto& saved = view_.preferences().workspaces;
    const auto found = std::find_if(saved.begin(), saved.end(), [&](const Workspace& workspace) {
        return workspace.id == *startupWorkspace_;
    });
    // A workspace that is not (or not yet) in the settings leaves the passes to run as usual.
    if (found == saved.end())
        return false;
    startupWorkspace_ = std::nullopt;
    const Workspace workspace = *found;
    restore(workspace);
    return true;
}

} // namespace quillmar
