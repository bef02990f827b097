#pragma once

// What the General section shows for the permissions, the login item, the start-up options and the
// icons: which rows exist, the status lines and the toggles' states.

#include "platform/LoginItem.hpp"

#include <string_view>

namespace quillmar {

struct GeneralInputs {
    bool trusted = false;
    bool screenCaptureGranted = false;
    LoginItemStatus loginStatus = LoginItemStatus::notRegistered;
    bool restoreAtLaunch = false;
    bool hasDefaultWorkspace = false; // a default that names a deleted workspace still counts
    bool showMenu = true;
    bool showDock = false;
    bool userGrantsPermissions = false; // the desktop has permissions for the user to grant
    bool hasSettingsPages = false;      // the desktop has pages where the permissions are granted
    bool hasDock = false;               // the desktop has a Dock for the program's icon
};

struct StatusLine {
    std::string_view text; // a localization key
    std::string_view symbol;
    bool green = false; // else the primary text colour
};

struct GeneralRows {
    // The two permissions' groups, only where the user grants them.
    bool permissionGroups = false;
    // While a permission is missing its hint and its request button are shown.
    StatusLine accessibility;
    bool accessibilityMissing = false;
    StatusLine screenRecording;
    bool screenRecordingMissing = false;
    bool openSettingsPages = false;
    bool loginOn = false;
    bool approvalHint = false;
    bool defaultWorkspaceHint = false;
    bool shortcutHint = false;
    bool dockToggle = false; // "Show Dock icon", only where there is a Dock
};

GeneralRows generalRows(const GeneralInputs& inputs);

} // namespace quillmar
