#pragma once

// Simulated permissions: granted unless a test withholds them; requests are counted.

#include "platform/Permissions.hpp"

#include <cstddef>

namespace quillmar {

class SimPermissions final : public Permissions {
public:
    bool screenCaptureGranted() override { return screenCapture; }
    bool requestScreenCapture() override {
        ++requests;
        return screenCapture;
    }
    bool userGrantsPermissions() override { return userGrants; }
    bool hasSettingsPages() override { return settingsPages; }
    bool hasDock() override { return dock; }

    bool screenCapture = true;
    // The permissions can be withheld, so the desktop has them to grant.
    bool userGrants = true;
    bool settingsPages = false;
    bool dock = false;
    std::size_t requests = 0;
};

} // namespace quillmar
