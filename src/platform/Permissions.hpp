#pragma once

// Permissions besides accessibility trust (which Accessibility answers).
//
// What an implementation must do:
// - screenCaptureGranted: whether window images and other processes' window titles may be read,
//   asked without prompting the user (X11 has no such permission: always true);
// - requestScreenCapture: ask the user for that permission where the platform can (X11: nothing to
//   ask; answers true);
// - userGrantsPermissions: whether the user grants accessibility trust and screen capture at all, so
//   the settings show them with their requests and checks (X11: false: every client has this access);
// - hasSettingsPages: whether the platform has settings pages where the user grants these
//   permissions, so buttons that open them are shown (X11: false);
// - hasDock: whether the desktop has a Dock where the program's icon would show, so the setting for
//   it is offered (X11: false; the stored setting is kept either way).

namespace quillmar {

class Permissions {
public:
    virtual ~Permissions() = default;

    virtual bool screenCaptureGranted() = 0;
    virtual bool requestScreenCapture() = 0;
    virtual bool userGrantsPermissions() = 0;
    virtual bool hasSettingsPages() = 0;
    virtual bool hasDock() { return false; }
};

} // namespace quillmar
