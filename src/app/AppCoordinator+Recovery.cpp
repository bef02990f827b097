#include "app/AppCoordinator.hpp"

#include "layouts/DisplayRecovery.hpp"

#include <algorithm>

namespace quillmar {

bool AppCoordinator::restoreStartupWorkspace() {
    if (!startupWorkspace_)
        return false;
    const auto& saved = preferences().workspaces;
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

std::vector<FrameRequest> AppCoordinator::displayRecovery(const std::vector<ManagedWindow>& windows) {
    DisplayRecovery::Plan plan =
        DisplayRecovery::plan(windows, detached_, relocationAttempted_, displays.get());
    for (const WindowID& id : plan.returned)
        detached_.erase(id);
    relocationAttempted_.insert(plan.relocated.begin(), plan.relocated.end());
    return std::move(plan.requests);
}

Rect AppCoordinator::transferred(const ManagedWindow& window, const DisplayInfo& display) const {
    return DisplayRecovery::transferred(window.frame, displays.get(), display);
}

} // namespace quillmar
