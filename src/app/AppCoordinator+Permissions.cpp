/*
 * Forwards permission checks to permissions_ and starts or stops the window work as trust comes
 * and goes. Gaining trust asks for a forced refresh; losing it cancels pending work and empties
 * the window list, so nothing acts on windows that can no longer be controlled.
 */
#include "app/AppCoordinator.hpp"

#include "app/AutomaticPass.hpp"
#include "app/PermissionWatch.hpp"
#include "app/PlacementQueue.hpp"
#include "app/RefreshLoop.hpp"

namespace quillmar {

void AppCoordinator::checkPermission() {
    permissions_->check();
}

bool AppCoordinator::requireWindowControl() {
    return permissions_->requireWindowControl();
}

const std::string& AppCoordinator::permissionMessage() const {
    return permissions_->message();
}

void AppCoordinator::trustGained() {
    if (drag_)
        drag_->start();
    updateFocus();
    requestRefresh(true);
}

void AppCoordinator::trustLost() {
    // trustGained() does not set this again, so automatic tiling stays off when trust returns
    // until something else turns it on.
    automatic = false;
    forceReflow = false;
    if (drag_)
        drag_->stop();
    resetStackHover();
    refresh_->cancel();
    placementQueue_->cancel();
    focused = std::nullopt;
    windows = std::vector<ManagedWindow>{};
    pass_->forgetArrangement();
    disconnectLater();
}

} // namespace quillmar
