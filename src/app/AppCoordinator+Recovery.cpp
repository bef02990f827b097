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

PlacementBatch AppCoordinator::displayRecovery(const std::vector<ManagedWindow>& ordered) {
    DisplayRecovery::Plan plan =
        DisplayRecovery::plan(ordered, detached_, relocationAttempted_, displays.get());
    PlacementBatch batch{.requests = std::move(plan.requests), .recordHistory = true};
    // The batch keeps what it ends, to hand it back should the display go again before the window lands.
    for (const WindowID& id : plan.returned)
        if (const auto entry = detached_.extract(id))
            batch.returning.emplace(id, std::move(entry.mapped()));
    relocationAttempted_.insert(plan.relocated.begin(), plan.relocated.end());
    return batch;
}

Rect AppCoordinator::transferred(const ManagedWindow& window, const DisplayInfo& display) const {
    return DisplayRecovery::transferred(window.frame, displays.get(), display);
}

} // namespace quillmar
