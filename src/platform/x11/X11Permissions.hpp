#pragma once

// X has no permission model: any client may read other windows' titles and images, so capture is
// granted without asking, nothing is for the user to grant, and there are no settings pages to send the
// user to.

#include "platform/Permissions.hpp"

namespace quillmar {

class X11Permissions final : public Permissions {
public:
    bool screenCaptureGranted() override { return true; }
    bool requestScreenCapture() override { return true; }
    bool userGrantsPermissions() override { return false; }
    bool hasSettingsPages() override { return false; }
};

} // namespace quillmar
