/*
 * Registers or unregisters the login item, then publishes the resulting status and, where needed,
 * a message for the user.
 */
#include "app/AppCoordinator.hpp"

#include "models/TextArgument.hpp"

namespace quillmar {

void AppCoordinator::setLogin(bool enabled) {
    const auto failure = enabled ? loginItem_.registerItem() : loginItem_.unregisterItem();
    // Read back after success and failure alike, so the published status is what the login item
    // reports, not what was asked for. A failure's message takes precedence over the approval
    // hint.
    loginStatus = loginItem_.status();
    if (failure)
        message = withText(text("Login item registration failed: %@"), *failure);
    else if (loginStatus.get() == LoginItemStatus::requiresApproval)
        message = text("Approve Quillmar in System Settings → Login Items.");
}

} // namespace quillmar
