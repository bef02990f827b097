#include "views/settings/GeneralPresenter.hpp"

namespace quillmar {

GeneralRows generalRows(const GeneralInputs& in) {
    GeneralRows rows;
    rows.permissionGroups = in.userGrantsPermissions;
    rows.accessibility = in.trusted ? StatusLine{"Window control is enabled", "checkmark.circle.fill", true}
                                    : StatusLine{"Allow Quillmar to control windows", "hand.raised", false};
    rows.accessibilityMissing = !in.trusted;
    rows.screenRecording =
        in.screenCaptureGranted
            ? StatusLine{"Previews and thumbnails are enabled", "checkmark.circle.fill", true}
            : StatusLine{"Allow Screen Recording for previews and thumbnails",
                         "rectangle.dashed.badge.record", false};
    rows.screenRecordingMissing = !in.screenCaptureGranted;
    rows.openSettingsPages = in.hasSettingsPages;
    rows.loginOn =
        in.loginStatus == LoginItemStatus::enabled || in.loginStatus == LoginItemStatus::requiresApproval;
    rows.approvalHint = in.loginStatus == LoginItemStatus::requiresApproval;
    rows.defaultWorkspaceHint = in.restoreAtLaunch && !in.hasDefaultWorkspace;
    // Without a Dock, a Dock icon is no way back to the settings: the hint follows the menu icon
    // alone, as the coordinator's rule for keeping the menu icon does.
    rows.shortcutHint = !in.showMenu && !(in.hasDock && in.showDock);
    rows.dockToggle = in.hasDock;
    return rows;
}

} // namespace quillmar
