/*
 * Passes the workspace commands on to the workspaces part, which the constructor makes last;
 * deletion goes by ID, while restoring and duplicating take the workspace itself.
 */
#include "app/AppCoordinator.hpp"

#include "app/CoordinatorWorkspaces.hpp"

namespace quillmar {

void AppCoordinator::saveWorkspace(const std::string& name, bool selectedOnly) {
    workspaces_->save(name, selectedOnly);
}

void AppCoordinator::duplicateWorkspace(const Workspace& workspace) {
    workspaces_->duplicate(workspace);
}

void AppCoordinator::deleteWorkspace(const UUID& id) {
    workspaces_->remove(id);
}

void AppCoordinator::restore(const Workspace& workspace) {
    workspaces_->restore(workspace);
}

} // namespace quillmar
