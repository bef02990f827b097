#include "app/AppCoordinator.hpp"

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

} // namespace quillmar
